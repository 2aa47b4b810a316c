#include <Core/Clock.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Radios/AccessoryManager.h>
#include <algorithm>

namespace radios {

namespace {
hw::SharedInstance<AccessoryManager>& instance()
{
    static hw::SharedInstance<AccessoryManager> shared;
    return shared;
}

std::optional<std::string> optionalText(const hw::ProfileNode& node, std::string_view key)
{
    if (auto member = node.optionalMember(key))
        return member->string();
    return std::nullopt;
}

Accessory readAccessory(const hw::ProfileNode& node)
{
    node.allowOnly({"name", "modelNumber", "serialNumber", "manufacturer", "kind", "transport", "battery",
                    "connected", "connectsAfter"});
    Accessory accessory;
    accessory.name = node.member("name").string();
    accessory.modelNumber = optionalText(node, "modelNumber");
    accessory.serialNumber = optionalText(node, "serialNumber");
    accessory.manufacturer = optionalText(node, "manufacturer");
    accessory.kind = optionalText(node, "kind").value_or("");
    if (auto transport = node.optionalMember("transport")) {
        accessory.transport = transport->string();
        if (accessory.transport != "wired" && accessory.transport != "wireless")
            transport->fail("expected \"wired\" or \"wireless\"");
    }
    if (auto battery = node.optionalMember("battery")) {
        battery->allowOnly({"level", "charging"});
        if (auto level = battery->optionalMember("level")) {
            double percent = level->number();
            if (!(percent >= 0 && percent <= 100))
                level->fail("expected a level from 0 to 100");
            accessory.batteryLevel = percent;
        }
        if (auto charging = battery->optionalMember("charging"))
            accessory.charging = charging->boolean();
    }
    if (auto connected = node.optionalMember("connected"))
        accessory.connected = connected->boolean();
    if (auto after = node.optionalMember("connectsAfter")) {
        accessory.connectsAfter = after->number();
        if (!(accessory.connectsAfter >= 0 && accessory.connectsAfter <= 86400))
            after->fail("expected 0 to 86400 seconds");
    }
    return accessory;
}
}

std::shared_ptr<AccessoryManager> AccessoryManager::shared()
{
    return instance().get();
}

void AccessoryManager::setShared(std::shared_ptr<AccessoryManager> manager)
{
    instance().set(std::move(manager));
}

std::shared_ptr<AccessoryManager> AccessoryManager::create()
{
    auto manager = std::make_shared<AccessoryManager>();
    manager->m_madeAt = core::Clock::current()->monotonic();
    return manager;
}

std::shared_ptr<AccessoryManager> AccessoryManager::fromProfile(const core::DeviceProfile& profile,
                                                                core::ErrorPtr* error)
{
    // An empty watch has nothing attached.
    auto make = [] { return create(); };
    return load(profile, "accessories", error, make, [&](auto& manager, const hw::ProfileNode& section) {
        section.allowOnly({"accessories"});
        if (auto list = section.optionalMember("accessories"))
            list->forEachElement([&](const hw::ProfileNode& node) {
                Accessory accessory = readAccessory(node);
                for (const auto& known : manager->accessories())
                    if (known.name == accessory.name)
                        node.fail("a second accessory named \"" + accessory.name + "\"");
                manager->addAccessory(std::move(accessory));
            });
    });
}

bool AccessoryManager::isConnectedLocked(const Accessory& accessory) const
{
    if (!accessory.connected)
        return false;
    return accessory.connectsAfter <= 0 || core::Clock::current()->monotonic() - m_madeAt >= accessory.connectsAfter;
}

std::vector<Accessory> AccessoryManager::accessories() const
{
    std::lock_guard lock(m_mutex);
    return m_accessories;
}

std::vector<Accessory> AccessoryManager::connectedAccessories() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Accessory> connected;
    for (const auto& accessory : m_accessories)
        if (isConnectedLocked(accessory))
            connected.push_back(accessory);
    return connected;
}

void AccessoryManager::addAccessory(Accessory accessory)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_accessories.begin(), m_accessories.end(),
                           [&](const Accessory& a) { return a.name == accessory.name; });
    if (it != m_accessories.end())
        *it = std::move(accessory);
    else
        m_accessories.push_back(std::move(accessory));
}

bool AccessoryManager::setConnected(const std::string& name, bool connected)
{
    std::lock_guard lock(m_mutex);
    for (auto& accessory : m_accessories)
        if (accessory.name == name) {
            accessory.connected = connected;
            accessory.connectsAfter = 0;
            return true;
        }
    return false;
}

}

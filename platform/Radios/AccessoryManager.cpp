/*
 * Holds the accessories attached to the watch and tells observers when one changes. Changes by
 * name arrive through the setters or as a wearer's step, pass through change() and end in a
 * notification that carries the name. An accessory with a delay counts as connected once that many
 * seconds have passed since the manager was made: the clock is read at each question, and a timer
 * started through shared() posts the notification at that moment. The list is guarded by a mutex,
 * which is released before a notification goes out.
 */
#include <Core/Clock.h>
#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <Core/NotificationCenter.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Radios/AccessoryManager.h>
#include <System/WearerDispatch.h>
#include <System/WearerRegistration.h>
#include <algorithm>
#include <cmath>

namespace radios {

namespace {
hw::SharedInstance<AccessoryManager>& instance()
{
    static hw::SharedInstance<AccessoryManager> shared;
    return shared;
}

const core::Log& accessoryLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.accessories");
    return log;
}

// A missing key stays apart from an empty text: the first gives nullopt, the second an empty
// string.
std::optional<std::string> optionalText(const hw::ProfileNode& node, std::string_view key)
{
    if (auto member = node.optionalMember(key))
        return member->string();
    return std::nullopt;
}

Accessory readAccessory(const hw::ProfileNode& node)
{
    node.allowOnly({"name", "modelNumber", "serialNumber", "manufacturer", "kind", "transport", "battery",
                    "connected", "connectsAfter", "vendor", "productIdentifier", "parts"});
    Accessory accessory;
    accessory.name = node.member("name").string();
    accessory.modelNumber = optionalText(node, "modelNumber");
    accessory.serialNumber = optionalText(node, "serialNumber");
    accessory.manufacturer = optionalText(node, "manufacturer");
    // Unlike the fields above, a missing kind and an empty one both become the empty string.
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
            // The negated test also refuses NaN, for which both comparisons are false.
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
    if (auto vendor = node.optionalMember("vendor"))
        accessory.vendor = vendor->integer(0, 65535);
    if (auto product = node.optionalMember("productIdentifier"))
        accessory.productIdentifier = product->integer(0, 65535);
    if (auto parts = node.optionalMember("parts"))
        parts->forEachElement([&](const hw::ProfileNode& part) {
            static const std::pair<const char*, uint32_t> names[] = {
                {"left", kAccessoryPartLeft}, {"right", kAccessoryPartRight}, {"case", kAccessoryPartCase}};
            const std::string name = part.string();
            auto it = std::find_if(std::begin(names), std::end(names), [&](const auto& n) { return name == n.first; });
            if (it == std::end(names))
                part.fail("expected \"left\", \"right\" or \"case\"");
            // Each part is one bit, so a bit that is already set means the name was listed before,
            // as in left, right, left.
            if (accessory.parts & it->second)
                part.fail("\"" + name + "\" a second time");
            accessory.parts |= it->second;
        });
    return accessory;
}
}

std::shared_ptr<AccessoryManager> AccessoryManager::shared()
{
    auto manager = instance().get();
    // Called on each access but effective once per manager, so a manager installed later by
    // setShared gets its timers when it is first asked for.
    manager->scheduleLateConnections();
    static sys::WearerRegistration registration([](sys::WearerDispatch& dispatch) {
        // The handler captures no manager and asks shared() when a step arrives, so the step
        // reaches the manager that is current then.
        dispatch.addHandler("accessory", core::DispatchQueue::main(), [](const sys::WearerStep& step) {
            if (!AccessoryManager::shared()->playWearerStep(step.fields))
                accessoryLog().error("The wearer's accessory step names no accessory of this watch: %@",
                                     step.fields.description());
        });
    });
    registration.ensure();
    return manager;
}

void AccessoryManager::setShared(std::shared_ptr<AccessoryManager> manager)
{
    instance().set(std::move(manager));
}

std::shared_ptr<AccessoryManager> AccessoryManager::create()
{
    auto manager = std::make_shared<AccessoryManager>();
    // Delayed connections are measured from this moment.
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
                // addAccessory would silently replace an accessory of the same name, so a repeated
                // name has to be caught first. The loop walks a copy, and the mutex is free again
                // when addAccessory takes it.
                for (const auto& known : manager->accessories())
                    if (known.name == accessory.name)
                        node.fail("a second accessory named \"" + accessory.name + "\"");
                manager->addAccessory(std::move(accessory));
            });
    });
}

// The caller must hold m_mutex. With connectsAfter 30 the answer is NO at 29 seconds and YES from
// 30 on; connected set to NO wins over any delay.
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

// The name is the key: an accessory with a known name takes the old one's place in the list, and a
// new name goes to the end. Nothing is posted.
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

// Finds the accessory and applies the change under the lock, then announces it after the inner
// block has released the lock, so an observer can call back into the manager without a deadlock.
// An unknown name answers NO and posts nothing; a known one is announced even when the value stays
// the same.
template <typename Change>
bool AccessoryManager::change(const std::string& name, const Change& apply)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_accessories.begin(), m_accessories.end(),
                               [&](const Accessory& a) { return a.name == name; });
        if (it == m_accessories.end())
            return false;
        apply(*it);
    }
    announce(name);
    return true;
}

// Needs a manager owned by a shared_ptr, as create() makes it, because it posts itself as the
// object.
void AccessoryManager::announce(const std::string& name)
{
    core::NotificationCenter::defaultCenter()->post(kAccessoriesDidChangeNotification, shared_from_this(),
                                                   core::Dictionary{{"accessory", name}});
}

bool AccessoryManager::setConnected(const std::string& name, bool connected)
{
    return change(name, [&](Accessory& accessory) {
        accessory.connected = connected;
        // The delay is dropped so that the call takes effect at once: an accessory due at 30
        // seconds and connected by hand at 5 is connected from 5 on.
        accessory.connectsAfter = 0;
    });
}

// NaN means the level is unknown and clears it; it needs its own branch because clamp would let it
// through. Other values are limited, so 130 becomes 100 and -5 becomes 0.
bool AccessoryManager::setBatteryLevel(const std::string& name, double percent)
{
    return change(name, [&](Accessory& accessory) {
        if (std::isnan(percent))
            accessory.batteryLevel.reset();
        else
            accessory.batteryLevel = std::clamp(percent, 0.0, 100.0);
    });
}

bool AccessoryManager::setCharging(const std::string& name, bool charging)
{
    return change(name, [&](Accessory& accessory) { accessory.charging = charging; });
}

// Answers YES only when the step was understood and named a known accessory. A missing or non-text
// field reads as an empty string, so a step without an event falls through to NO.
bool AccessoryManager::playWearerStep(const core::Dictionary& fields)
{
    auto text = [&](const char* key) {
        auto v = fields.find(key);
        return v && v->isString() ? *v->ifString() : std::string();
    };
    const std::string event = text("event");
    const std::string name = text("accessory");
    if (event == "connect" || event == "disconnect")
        return setConnected(name, event == "connect");
    if (event == "battery") {
        auto level = fields.find("level");
        // The level must be an integer or a real; a missing level or one of another type answers
        // NO before anything is changed.
        return level && (level->isInteger() || level->isReal()) && setBatteryLevel(name, level->doubleValue());
    }
    return false;
}

void AccessoryManager::scheduleLateConnections()
{
    std::vector<std::pair<std::string, double>> late;
    {
        std::lock_guard lock(m_mutex);
        // Set once and never cleared here, so repeated calls do not start the same timers twice.
        if (m_lateScheduled)
            return;
        m_lateScheduled = true;
        double elapsed = core::Clock::current()->monotonic() - m_madeAt;
        // Only accessories still waiting get a timer, for the time that is left: with
        // connectsAfter 30 and 12 seconds gone it runs 18. One that is already due counts as
        // connected without it.
        for (const auto& accessory : m_accessories)
            if (accessory.connected && accessory.connectsAfter > elapsed)
                late.emplace_back(accessory.name, accessory.connectsAfter - elapsed);
    }
    // The timers hold the manager weakly, so a pending one does not keep a replaced manager alive.
    // They only announce; the connection itself follows from the clock.
    std::weak_ptr<AccessoryManager> weak = std::static_pointer_cast<AccessoryManager>(shared_from_this());
    for (const auto& entry : late)
        core::DispatchQueue::main()->after(entry.second, [weak, name = entry.first] {
            if (auto manager = weak.lock())
                manager->announce(name);
        });
}

std::string AccessoryManager::description() const
{
    std::lock_guard lock(m_mutex);
    return "<AccessoryManager " + std::to_string(m_accessories.size()) + " accessories>";
}

}

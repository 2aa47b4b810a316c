/*
 * Holds the simulated Wi-Fi state and provides the two functions that the runtime library
 * catalogue offers as symbols. A profile's "wifi" section sets whether the library exists, which
 * functions it lacks, whether clients can be made and which devices are listed. The two functions
 * are static and consult the shared manager on each call, so replacing it affects programs that
 * bound them earlier. By contrast, the library flag and the missing functions count only when the
 * catalogue reinstalls its built-ins.
 */
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Radios/WiFiManager.h>

namespace radios {

namespace {
hw::SharedInstance<WiFiManager>& instance()
{
    static hw::SharedInstance<WiFiManager> shared;
    return shared;
}
}

std::shared_ptr<WiFiManager> WiFiManager::shared()
{
    return instance().get();
}

void WiFiManager::setShared(std::shared_ptr<WiFiManager> manager)
{
    instance().set(std::move(manager));
}

std::shared_ptr<WiFiManager> WiFiManager::create()
{
    return std::make_shared<WiFiManager>();
}

std::shared_ptr<WiFiManager> WiFiManager::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    // An empty watch has no Wi-Fi hardware: the library answers, with no device.
    auto make = [] { return create(); };
    return load(profile, "wifi", error, make, [&](auto& manager, const hw::ProfileNode& section) {
        section.allowOnly({"library", "missingFunctions", "clientsAvailable", "devices"});
        if (auto library = section.optionalMember("library"))
            manager->setLibraryInstalled(library->boolean());
        if (auto missing = section.optionalMember("missingFunctions")) {
            std::set<std::string> names;
            missing->forEachElement([&](const hw::ProfileNode& name) {
                std::string n = name.string();
                // The catalogue looks for just these two names, so another one would have no
                // effect; it is reported at its own element instead.
                if (n != kWiFiManagerClientCreateName && n != kWiFiManagerClientCopyDevicesName)
                    name.fail("the library has no function \"" + n + "\"");
                names.insert(n);
            });
            manager->setMissingFunctions(std::move(names));
        }
        if (auto clients = section.optionalMember("clientsAvailable"))
            manager->setClientsAvailable(clients->boolean());
        if (auto devices = section.optionalMember("devices")) {
            // Null and an empty list are kept apart: null stores no array at all, while [] stores
            // an array with no devices. Without the key the manager's default stays.
            if (devices->value().isNull()) {
                manager->setDevices(std::nullopt);
            } else {
                core::MutableArray list;
                devices->forEachElement([&](const hw::ProfileNode& device) {
                    device.allowOnly({"name", "hardwareAddress"});
                    core::MutableDictionary d;
                    d.set("name", device.member("name").string());
                    // The address is left out of the dictionary when the profile has none, so
                    // readers must expect the key to be missing.
                    if (auto mac = device.optionalMember("hardwareAddress"))
                        d.set("hardwareAddress", mac->string());
                    list.append(d.build());
                });
                manager->setDevices(list.build());
            }
        }
    });
}

bool WiFiManager::libraryInstalled() const
{
    std::lock_guard lock(m_mutex);
    return m_libraryInstalled;
}
void WiFiManager::setLibraryInstalled(bool installed)
{
    std::lock_guard lock(m_mutex);
    m_libraryInstalled = installed;
}
// Returns a copy, so the catalogue can check names against it without holding this manager's lock.
std::set<std::string> WiFiManager::missingFunctions() const
{
    std::lock_guard lock(m_mutex);
    return m_missing;
}
void WiFiManager::setMissingFunctions(std::set<std::string> names)
{
    std::lock_guard lock(m_mutex);
    m_missing = std::move(names);
}
bool WiFiManager::clientsAvailable() const
{
    std::lock_guard lock(m_mutex);
    return m_clientsAvailable;
}
void WiFiManager::setClientsAvailable(bool available)
{
    std::lock_guard lock(m_mutex);
    m_clientsAvailable = available;
}
std::optional<core::Array> WiFiManager::devices() const
{
    std::lock_guard lock(m_mutex);
    return m_devices;
}
void WiFiManager::setDevices(std::optional<core::Array> devices)
{
    std::lock_guard lock(m_mutex);
    m_devices = std::move(devices);
}
// Counts the clients handed out by clientCreate(); attempts refused while clients are unavailable
// are not included.
int WiFiManager::clientsCreated() const
{
    std::lock_guard lock(m_mutex);
    return m_clientsCreated;
}

// The first argument is ignored and is there for the signature of the function pointer type;
// options are passed on to the client.
std::shared_ptr<WiFiManagerClient> WiFiManager::clientCreate(const void*, int64_t options)
{
    // The local pointer keeps this manager, and the mutex locked next, alive even if setShared()
    // replaces it meanwhile.
    auto manager = shared();
    std::lock_guard lock(manager->m_mutex);
    // The member is read directly because clientsAvailable() would lock the same non-recursive
    // mutex again.
    if (!manager->m_clientsAvailable)
        return {};
    ++manager->m_clientsCreated;
    return std::make_shared<WiFiManagerClient>(options);
}

std::optional<core::Array> WiFiManager::clientCopyDevices(const std::shared_ptr<WiFiManagerClient>& client)
{
    // The client is only checked for null. The devices come from the manager shared now, which
    // need not be the one that made the client.
    if (!client)
        return std::nullopt;
    return shared()->devices();
}

}

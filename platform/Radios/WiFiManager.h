// platform/Radios/WiFiManager.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Value.h>
#include <Hardware/ProfileSubstitute.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace radios {

inline constexpr const char* kWiFiManagerLibraryPath = "/usr/lib/orrin/private/libwifimanager.so";
inline constexpr const char* kWiFiManagerClientCreateName = "WiFiManagerClientCreate";
inline constexpr const char* kWiFiManagerClientCopyDevicesName = "WiFiManagerClientCopyDevices";

// A client of the Wi-Fi manager, made by the library's client-creation function.
class WiFiManagerClient {
public:
    explicit WiFiManagerClient(int64_t options) : m_options(options) {}
    int64_t options() const { return m_options; }

private:
    int64_t m_options;
};

// The two functions of the Wi-Fi manager library, as a program binds them by name.
using WiFiManagerClientCreateFunction = std::shared_ptr<WiFiManagerClient> (*)(const void* allocator, int64_t options);
// The client's Wi-Fi devices (each a dictionary: "name", "hardwareAddress"), or absent when the list
// cannot be had.
using WiFiManagerClientCopyDevicesFunction = std::optional<core::Array> (*)(const std::shared_ptr<WiFiManagerClient>&);

// The Wi-Fi hardware and manager library of the watch: whether the library is installed and which of its
// functions it has, whether a client can be made, the devices it lists. Loaded from the device profile's
// "wifi" section on first use; tests replace it with `setShared` (and then reinstall the library with
// `RuntimeLibraryCatalogue::reinstallBuiltIns`).
class WiFiManager : public hw::ProfileSubstitute {
public:
    static std::shared_ptr<WiFiManager> shared();
    static void setShared(std::shared_ptr<WiFiManager> manager);   // test seam; empty = load again
    static std::shared_ptr<WiFiManager> create();
    static std::shared_ptr<WiFiManager> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    bool libraryInstalled() const;
    void setLibraryInstalled(bool installed);
    std::set<std::string> missingFunctions() const;
    void setMissingFunctions(std::set<std::string> names);
    bool clientsAvailable() const;
    void setClientsAvailable(bool available);
    std::optional<core::Array> devices() const;   // absent: copying the list fails
    void setDevices(std::optional<core::Array> devices);

    int clientsCreated() const;
    // The library's functions.
    static std::shared_ptr<WiFiManagerClient> clientCreate(const void* allocator, int64_t options);
    static std::optional<core::Array> clientCopyDevices(const std::shared_ptr<WiFiManagerClient>& client);

private:
    mutable std::mutex m_mutex;
    bool m_libraryInstalled = true;
    std::set<std::string> m_missing;
    bool m_clientsAvailable = true;
    std::optional<core::Array> m_devices = core::Array{};
    int m_clientsCreated = 0;
};

}

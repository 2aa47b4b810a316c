// platform/Radios/AccessoryManager.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Error.h>
#include <Core/Object.h>
#include <Core/Value.h>
#include <Hardware/ProfileSubstitute.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace radios {

// The parts of a multi-part accessory (earbuds and their case), as bits.
enum AccessoryPart : uint32_t {
    kAccessoryPartLeft = 1u << 0,
    kAccessoryPartRight = 1u << 1,
    kAccessoryPartCase = 1u << 2,
};

// One accessory of the watch: docked or plugged in ("wired"), or paired over the radio ("wireless"). In the
// profile: "name" (unique), "modelNumber", "serialNumber", "manufacturer", "kind", "transport", "battery"
// {"level", "charging"}, "connected", "connectsAfter", and for the battery devices the maker's vendor and
// product numbers ("vendor", "productIdentifier", 0 to 65535) and the earbud parts the record stands for
// ("parts": a list of "left", "right", "case").
struct Accessory {
    std::string name;
    std::optional<std::string> modelNumber;
    std::optional<std::string> serialNumber;
    std::optional<std::string> manufacturer;
    std::string kind;                 // free text: "dock", "charger", "earbuds", "case" ...
    std::string transport = "wired";  // "wired" or "wireless"
    std::optional<double> batteryLevel;   // percent, 0 to 100; absent when it reports none
    bool charging = false;
    bool connected = true;
    double connectsAfter = 0;         // seconds after the manager was made; 0 = from the start
    int64_t vendor = 0;
    int64_t productIdentifier = 0;
    uint32_t parts = 0;               // AccessoryPart bits
};

// The accessory framework of the watch: the accessories it knows and which of them are connected now.
// Loaded from the device profile's "accessories" section on first use (an accessory with `connectsAfter`
// counts as connected once that many seconds of the installed clock have passed since); the wearer's
// `accessory` steps ("connect", "disconnect", "battery" with its "level", by the accessory's name) and tests
// connect, disconnect and recharge accessories by name. Every change is posted, on the thread that made it,
// as kAccessoriesDidChangeNotification on the default notification center (object: the manager; user info
// {"accessory": name}); the shared manager also posts when a late accessory's `connectsAfter` has passed (on
// the main queue). Tests replace it with `setShared`.
class AccessoryManager : public hw::ProfileSubstitute, public core::Object {
public:
    static constexpr const char* kAccessoriesDidChangeNotification = "com.tamber.accessories.didChange";

    static std::shared_ptr<AccessoryManager> shared();
    static void setShared(std::shared_ptr<AccessoryManager> manager);   // test seam; empty = load again
    static std::shared_ptr<AccessoryManager> create();
    static std::shared_ptr<AccessoryManager> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    // Every known accessory, connected or not, in profile order.
    std::vector<Accessory> accessories() const;
    // The accessories connected now, in profile order (later additions last).
    std::vector<Accessory> connectedAccessories() const;

    // Adds the accessory (or replaces the one of the same name) as given.
    void addAccessory(Accessory accessory);
    // Connects or disconnects the accessory of that name at once; false when there is none.
    bool setConnected(const std::string& name, bool connected);
    // The accessory's charge in per cent (held to 0 ... 100; not a number: none); false when there is none.
    bool setBatteryLevel(const std::string& name, double percent);
    bool setCharging(const std::string& name, bool charging);

    // Plays one wearer `accessory` step; false when it names no known accessory.
    bool playWearerStep(const core::Dictionary& fields);

    std::string description() const override;

private:
    template <typename Change>
    bool change(const std::string& name, const Change& apply);
    void announce(const std::string& name);
    void scheduleLateConnections();
    bool isConnectedLocked(const Accessory& accessory) const;

    mutable std::mutex m_mutex;
    std::vector<Accessory> m_accessories;
    double m_madeAt = 0;   // monotonic time of the installed clock
    bool m_lateScheduled = false;
};

}

// platform/Services/CHBatteryDevice.h
#pragma once
#include <Core/Object.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The product number of the maker's earbuds (with vendor 1): a device record of theirs stands for the left
// earbud, the right earbud and/or the charging case (its `parts`).
inline constexpr int64_t kCHBatteryDeviceR227ProductIdentifier = 0x200E;

// Bits of `parts`.
enum CHBatteryDevicePart : uint64_t {
    CHBatteryDevicePartLeft = 1u << 0,
    CHBatteryDevicePartRight = 1u << 1,
    CHBatteryDevicePartCase = 1u << 2,
};

// One battery the watch knows of: its own (`isInternal`) or an accessory's. The battery-device controller
// makes each record once and keeps it up to date, so the same object stands for the same battery across
// changes; readers may call from any thread.
class CHBatteryDevice : public core::Object {
public:
    struct Values {
        std::string identifier;   // the accessory's name in the profile; "internal" for the watch's own
        bool isInternal = false;
        int64_t vendor = 0;
        int64_t productIdentifier = 0;
        uint64_t parts = 0;
        std::string name;
        uint64_t percentCharge = 0;   // 0 ... 100
        bool isCharging = false;
        bool isConnected = false;
        bool operator==(const Values&) const = default;
    };

    static std::shared_ptr<CHBatteryDevice> create(Values values);

    std::string identifier() const { return get(&Values::identifier); }
    bool isInternal() const { return get(&Values::isInternal); }
    int64_t vendor() const { return get(&Values::vendor); }
    int64_t productIdentifier() const { return get(&Values::productIdentifier); }
    uint64_t parts() const { return get(&Values::parts); }
    std::string name() const { return get(&Values::name); }
    uint64_t percentCharge() const { return get(&Values::percentCharge); }
    bool isCharging() const { return get(&Values::isCharging); }
    bool isConnected() const { return get(&Values::isConnected); }
    Values values() const;

    // The controller's (and tests') update: answers whether anything changed. The charge is held to 100.
    bool update(Values values);

    std::string description() const override;

    explicit CHBatteryDevice(Values values);   // use create

private:
    template <typename T>
    T get(T Values::*field) const
    {
        std::lock_guard lock(m_mutex);
        return m_values.*field;
    }

    mutable std::mutex m_mutex;
    Values m_values;
};

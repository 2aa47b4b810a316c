// platform/Hardware/HIDService.h
#pragma once
#include <Core/Value.h>
#include <Hardware/HIDEvent.h>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace hw {

// One service of the HID event service (a sensor, the crown, a button...): its properties
// ("PrimaryUsagePage", "PrimaryUsage", "LocationID" ...) and the last event of each type it sent.
class HIDService {
public:
    static std::shared_ptr<HIDService> create(core::Dictionary properties, uint64_t registryID = 0);

    uint64_t registryID() const { return m_registryID; }
    std::optional<core::Value> property(std::string_view key) const;
    core::Dictionary properties() const;
    // Sets a property as a client asks; NO for a key this service refuses (it keeps the old value).
    bool setProperty(const std::string& key, const core::Value& value);
    // Told of every property a client set (after it was stored), on the setter's thread: a simulated sensor
    // starts its stream when its report interval is set.
    using PropertyObserver = std::function<void(const std::string& key, const core::Value& value)>;
    void setPropertyObserver(PropertyObserver observer);
    void refuseProperty(const std::string& key);   // a service that does not accept this key

    // A copy of the service's current event of the type, or empty when it has none.
    std::shared_ptr<const HIDEvent> copyEvent(uint32_t type, uint32_t options = 0) const;
    void setCurrentEvent(std::shared_ptr<const HIDEvent> event);
    void clearCurrentEvent(uint32_t type);

    // Whether every key of the matching dictionary is a property of equal value.
    bool matches(const core::Dictionary& matching) const;

    HIDService(core::Dictionary properties, uint64_t registryID);

private:
    const uint64_t m_registryID;
    mutable std::mutex m_mutex;
    core::MutableDictionary m_properties;
    std::set<std::string> m_refused;
    std::map<uint32_t, std::shared_ptr<const HIDEvent>> m_current;
    PropertyObserver m_observer;
};

}

// Diagnostics/Shared/Engine/DASessionSettings.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The settings the service host pushes during a session.
enum DASessionSetting : int64_t {
    DASessionSettingDisplayDeviceIdentifier = 0,   // "displayDeviceIdentifier": show or hide the identifier
    DASessionSettingDeviceIdentifier = 1,          // "deviceIdentifier": the identifier text
};

// An observer gets the new value, or none when the entry was removed. The callback object is its identity:
// adding the same one twice keeps it once.
using DASessionSettingsObserver = std::shared_ptr<const std::function<void(const std::optional<core::Value>&)>>;
DASessionSettingsObserver DAMakeSessionSettingsObserver(std::function<void(const std::optional<core::Value>&)> block);

// A string-keyed dictionary of settings that tells its observers about each change. Observers run on the
// caller's thread, after the entry changed, outside the lock; they are never removed.
class DASessionSettings : public core::Object {
public:
    static std::shared_ptr<DASessionSettings> create(size_t capacity = 0);   // initWithCapacity:
    static std::shared_ptr<DASessionSettings> create(const std::vector<core::Value>& objects,
                                                     const std::vector<std::string>& keys, size_t count);

    static std::string stringForSessionSetting(int64_t setting);   // "" for a value outside the table

    void observeValueForSetting(int64_t setting, DASessionSettingsObserver observer);
    void setObject(core::Value object, const std::string& key);
    void removeObjectForKey(const std::string& key);

    size_t count() const;
    std::optional<core::Value> objectForKey(const std::string& key) const;
    std::vector<std::string> keyEnumerator() const;
    core::Dictionary dictionary() const;   // a snapshot of the entries (the inner dictionary)
    std::string description() const override;

private:
    void notify(const std::string& key, const std::optional<core::Value>& value);

    mutable std::mutex m_mutex;
    core::MutableDictionary m_proxy;
    std::map<std::string, std::set<DASessionSettingsObserver>> m_observers;
};

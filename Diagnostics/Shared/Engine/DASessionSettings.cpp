/*
 * Keeps a keyed dictionary and calls the observers of a key when that key is set or removed.
 * Observers register by setting number while entries are stored by string key, and
 * stringForSessionSetting joins the two. A change is made under the lock, which is released before
 * the observers run, so an observer may call back into the same object. The mutex is not
 * recursive: code that holds it must not call another locking method.
 */
#include <Diagnostics/Shared/Engine/DASessionSettings.h>

DASessionSettingsObserver DAMakeSessionSettingsObserver(std::function<void(const std::optional<core::Value>&)> block)
{
    return std::make_shared<const std::function<void(const std::optional<core::Value>&)>>(std::move(block));
}

// The capacity has no effect here.
std::shared_ptr<DASessionSettings> DASessionSettings::create(size_t)
{
    return std::make_shared<DASessionSettings>();
}

std::shared_ptr<DASessionSettings> DASessionSettings::create(const std::vector<core::Value>& objects,
                                                             const std::vector<std::string>& keys, size_t count)
{
    auto settings = create(count);
    // Stops at the smallest of count and the two list sizes, so surplus objects or keys are
    // ignored. Writing to m_proxy without lock or notification is fine, as nobody else has the
    // object yet.
    for (size_t i = 0; i < count && i < objects.size() && i < keys.size(); ++i)
        settings->m_proxy.set(keys[i], objects[i]);
    return settings;
}

std::string DASessionSettings::stringForSessionSetting(int64_t setting)
{
    switch (setting) {
    case DASessionSettingDisplayDeviceIdentifier: return "displayDeviceIdentifier";
    case DASessionSettingDeviceIdentifier: return "deviceIdentifier";
    default: return "";
    }
}

void DASessionSettings::observeValueForSetting(int64_t setting, DASessionSettingsObserver observer)
{
    if (!observer)
        return;
    std::lock_guard lock(m_mutex);
    // The set compares pointers, so two observers made separately from the same block both stay.
    m_observers[stringForSessionSetting(setting)].insert(std::move(observer));
}

void DASessionSettings::setObject(core::Value object, const std::string& key)
{
    {
        std::lock_guard lock(m_mutex);
        m_proxy.set(key, object);
    }
    // Observers get the value of this call, even if another thread has replaced the entry by then.
    notify(key, object);
}

void DASessionSettings::removeObjectForKey(const std::string& key)
{
    {
        std::lock_guard lock(m_mutex);
        m_proxy.remove(key);
    }
    // Runs even when the key was not there, so observers can hear of a removal that changed
    // nothing.
    notify(key, std::nullopt);
}

void DASessionSettings::notify(const std::string& key, const std::optional<core::Value>& value)
{
    std::set<DASessionSettingsObserver> observers;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_observers.find(key);
        if (it == m_observers.end())
            return;
        // The copy keeps the callbacks alive and the loop undisturbed: an observer added during
        // the calls first hears the next change.
        observers = it->second;
    }
    for (const auto& observer : observers)
        (*observer)(value);
}

size_t DASessionSettings::count() const
{
    std::lock_guard lock(m_mutex);
    return m_proxy.size();
}

std::optional<core::Value> DASessionSettings::objectForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    return m_proxy.get(key);
}

std::vector<std::string> DASessionSettings::keyEnumerator() const
{
    std::lock_guard lock(m_mutex);
    return m_proxy.build().keys();
}

core::Dictionary DASessionSettings::dictionary() const
{
    std::lock_guard lock(m_mutex);
    return m_proxy.build();
}

std::string DASessionSettings::description() const
{
    // No lock here, because dictionary() takes it; locking twice would deadlock.
    return dictionary().description();
}

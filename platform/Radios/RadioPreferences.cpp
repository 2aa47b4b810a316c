/*
 * Keeps one airplane mode setting in a shared preferences domain and tells the objects in this
 * process when it changes. Objects made by create() enter a registry of weak references; a write
 * stores the value, synchronizes the domain and then walks that registry. Each object found there
 * posts the delegate call to its own queue, so the writer never runs a delegate inside the write
 * itself unless the queue does so. An object constructed directly is not in the registry and hears
 * nothing.
 */
#include <Core/DispatchQueue.h>
#include <Core/Preferences.h>
#include <Radios/RadioPreferences.h>
#include <algorithm>
#include <vector>

namespace {
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<std::weak_ptr<RadioPreferences>>& registry()
{
    static std::vector<std::weak_ptr<RadioPreferences>> objects;
    return objects;
}
std::shared_ptr<core::Preferences> domain()
{
    return core::Preferences::forDomain(kRadioPreferencesDomain);
}
}

RadioPreferences::RadioPreferences(std::shared_ptr<core::DispatchQueue> queue) : m_queue(std::move(queue)) {}

RadioPreferences::~RadioPreferences() = default;

std::shared_ptr<RadioPreferences> RadioPreferences::create(std::shared_ptr<core::DispatchQueue> queue)
{
    auto object = std::make_shared<RadioPreferences>(queue ? std::move(queue) : core::DispatchQueue::global());
    std::lock_guard lock(registryMutex());
    // Expired entries are dropped here, so the registry does not keep growing as objects come and
    // go.
    std::erase_if(registry(), [](const auto& w) { return w.expired(); });
    registry().push_back(object);
    return object;
}

void RadioPreferences::setDelegate(std::weak_ptr<RadioPreferencesDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

bool RadioPreferences::airplaneMode() const
{
    auto prefs = domain();
    prefs->synchronize();
    return prefs->boolValue(kRadioPreferencesAirplaneModeKey);
}

void RadioPreferences::setAirplaneMode(bool on)
{
    auto prefs = domain();
    prefs->setValue(kRadioPreferencesAirplaneModeKey, on);
    prefs->synchronize();
    broadcast(this);
}

void RadioPreferences::externalAirplaneModeChange(bool on)
{
    auto prefs = domain();
    prefs->setValue(kRadioPreferencesAirplaneModeKey, on);
    prefs->synchronize();
    // A null changer equals no object, so delegates that want external changes only are told as
    // well.
    broadcast(nullptr);
}

void RadioPreferences::broadcast(const RadioPreferences* changer)
{
    // Strong references are gathered under the registry lock and used after its release: the
    // objects stay alive through the loop, and tell() takes its own lock without the registry
    // being held.
    std::vector<std::shared_ptr<RadioPreferences>> objects;
    {
        std::lock_guard lock(registryMutex());
        for (auto& w : registry())
            if (auto o = w.lock())
                objects.push_back(o);
    }
    for (auto& o : objects)
        o->tell(o.get() == changer);
}

void RadioPreferences::tell(bool ownChange)
{
    std::weak_ptr<RadioPreferencesDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        if (ownChange && m_externalOnly)
            return;
        delegate = m_delegate;
    }
    // The block holds the delegate weakly and not this object, so either may be gone by the time
    // it runs.
    m_queue->async([delegate] {
        if (auto d = delegate.lock())
            d->airplaneModeChanged();
    });
}

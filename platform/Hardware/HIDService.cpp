/*
 * Holds one service's properties, refused keys and latest event per type, all guarded by a single
 * mutex. A property write is checked against the refused keys, stored, and then passed to the
 * observer once the mutex is free. Events take a separate path: setting one replaces the previous
 * event of its type, and reading hands out shared ownership of it.
 */
#include <Hardware/HIDService.h>

#include <atomic>

namespace hw {

namespace {
std::atomic<uint64_t> nextServiceID{0x100000500};
}

std::shared_ptr<HIDService> HIDService::create(core::Dictionary properties, uint64_t registryID)
{
    // Zero means that no ID was given, so the counter supplies one: 0x100000500 first, then
    // 0x100000501. The atomic increment keeps concurrent callers from getting the same number.
    return std::make_shared<HIDService>(std::move(properties), registryID ? registryID : nextServiceID++);
}

HIDService::HIDService(core::Dictionary properties, uint64_t registryID)
    : m_registryID(registryID), m_properties(properties)
{
}

std::optional<core::Value> HIDService::property(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    return m_properties.get(key);
}

core::Dictionary HIDService::properties() const
{
    std::lock_guard lock(m_mutex);
    return m_properties.build();
}

bool HIDService::setProperty(const std::string& key, const core::Value& value)
{
    PropertyObserver observer;
    {
        std::lock_guard lock(m_mutex);
        if (key.empty() || m_refused.count(key))
            return false;
        m_properties.set(key, value);
        observer = m_observer;
    }
    // Called on a copy with the mutex released, because an observer that reads this service would
    // otherwise deadlock on the non-recursive mutex.
    if (observer)
        observer(key, value);
    return true;
}

void HIDService::setPropertyObserver(PropertyObserver observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

void HIDService::refuseProperty(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_refused.insert(key);
}

std::shared_ptr<const HIDEvent> HIDService::copyEvent(uint32_t type, uint32_t) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_current.find(type);
    return it == m_current.end() ? nullptr : it->second;
}

void HIDService::setCurrentEvent(std::shared_ptr<const HIDEvent> event)
{
    if (!event)
        return;
    std::lock_guard lock(m_mutex);
    m_current[event->type()] = std::move(event);
}

void HIDService::clearCurrentEvent(uint32_t type)
{
    std::lock_guard lock(m_mutex);
    m_current.erase(type);
}

bool HIDService::matches(const core::Dictionary& matching) const
{
    std::lock_guard lock(m_mutex);
    // An empty matching dictionary skips the loop and so matches every service.
    for (const auto& [key, value] : matching) {
        auto actual = m_properties.get(key);
        if (!actual || !(*actual == value))
            return false;
    }
    return true;
}

}

/*
 * Holds the process's behaviour override, a log of requests and the listeners. One mutex guards
 * the shared instance, another the data inside it.
 */
#include <Services/NotificationSettingsState.h>

namespace {
std::mutex& storageMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<NotificationSettingsState>& storage()
{
    static std::shared_ptr<NotificationSettingsState> state;
    return state;
}
}

std::shared_ptr<NotificationSettingsState> NotificationSettingsState::shared()
{
    std::lock_guard lock(storageMutex());
    auto& s = storage();
    if (!s)
        s = std::make_shared<NotificationSettingsState>();
    return s;
}

void NotificationSettingsState::resetSharedForTesting()
{
    std::lock_guard lock(storageMutex());
    storage().reset();
}

int64_t NotificationSettingsState::behaviorOverrideStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

std::vector<NotificationSettingsState::Change> NotificationSettingsState::changes() const
{
    std::lock_guard lock(m_mutex);
    return m_changes;
}

void NotificationSettingsState::setBehaviorOverrideStatus(int64_t status, int64_t source)
{
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(m_mutex);
        // Logged before the comparison, so a request repeating the current status is recorded with
        // its source although no listener hears it.
        m_changes.push_back({status, source});
        if (status == m_status)
            return;
        m_status = status;
        std::erase_if(m_listeners, [](const auto& w) { return w.expired(); });
        for (auto& w : m_listeners)
            if (auto l = w.lock())
                listeners.push_back(l);
    }
    // Runs without the lock, so a listener may call back into this object; the strong pointers
    // keep each one alive during its call.
    for (auto& l : listeners)
        (*l)(status);
}

std::shared_ptr<void> NotificationSettingsState::addListener(Listener listener)
{
    // The list holds only a weak pointer, so the returned token is what keeps the listener
    // registered.
    auto holder = std::make_shared<Listener>(std::move(listener));
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(holder);
    return holder;
}

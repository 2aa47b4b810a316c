/*
 * Keeps at most one skip alert in a shared slot. activateAlert claims the slot under the lock,
 * blocks in activate without it, and frees the slot on return. Because the lock is not held while
 * blocking, dismissVisibleAlert can reach the alert from another thread.
 */
#include <Diagnostics/Shared/Engine/DAUserInterruptAlertFactory.h>

#include <Core/Once.h>

std::shared_ptr<DAUserInterruptAlertFactory> DAUserInterruptAlertFactory::sharedInstance()
{
    static core::Once once;
    static std::shared_ptr<DAUserInterruptAlertFactory> instance;
    once.call([] { instance = std::make_shared<DAUserInterruptAlertFactory>(); });
    return instance;
}

void DAUserInterruptAlertFactory::activateAlert(const std::optional<std::string>& suiteName, std::function<void()> handler)
{
    std::shared_ptr<DAUserInterruptAlert> alert;
    {
        std::lock_guard lock(m_alertVisibleLock);
        // Check and claim share one lock, so of two requests arriving together one returns without
        // its handler being run.
        if (m_visibleAlert)
            return;
        alert = DAUserInterruptAlert::create(suiteName, std::move(handler));
        m_visibleAlert = alert;
    }
    alert->activate();
    std::lock_guard lock(m_alertVisibleLock);
    if (m_visibleAlert == alert)
        m_visibleAlert.reset();
}

void DAUserInterruptAlertFactory::dismissVisibleAlert()
{
    std::shared_ptr<DAUserInterruptAlert> alert;
    {
        std::lock_guard lock(m_alertVisibleLock);
        // The local copy keeps the alert alive if activateAlert clears the slot meanwhile.
        alert = m_visibleAlert;
    }
    if (alert)
        alert->dismiss();
}

std::shared_ptr<DAUserInterruptAlert> DAUserInterruptAlertFactory::visibleAlert()
{
    std::lock_guard lock(m_alertVisibleLock);
    return m_visibleAlert;
}

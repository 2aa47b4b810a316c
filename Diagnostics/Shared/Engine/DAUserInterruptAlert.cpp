/*
 * Shows a blocking skip question that another thread can take down. activate hands the platform
 * two callbacks, one for the SKIP choice and one that receives the shown alert. Both share
 * m_dismissed and m_shown with dismiss under the mutex, which is released before the handler or
 * the alert is called. The dismissed flag is never cleared, so a dismissed object cannot ask
 * again.
 */
#include <Diagnostics/Shared/Engine/DAUserInterruptAlert.h>

#include <Diagnostics/Shared/Engine/DALocalization.h>
#include <Diagnostics/Shared/Components/DAPlatform.h>

std::shared_ptr<DAUserInterruptAlert> DAUserInterruptAlert::create(std::optional<std::string> suiteName,
                                                                   std::function<void()> handler)
{
    return std::make_shared<DAUserInterruptAlert>(std::move(suiteName), std::move(handler));
}

void DAUserInterruptAlert::activate()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_dismissed)
            return;
    }
    // An absent name is passed as a null argument, so a placeholder in the title reads "(null)".
    std::string title = m_suiteName ? DALocalizedFormat("SKIP_SUITE", *m_suiteName) : DALocalizedFormat("SKIP_SUITE", nullptr);
    DAPlatform::currentPlatform()->activateSimpleAlert(
        title, std::nullopt, DALocalizedString("SKIP"), DALocalizedString("CANCEL"),
        [this] {
            // "SKIP" counts only for an alert that was not dismissed meanwhile.
            bool dismissed;
            {
                std::lock_guard lock(m_mutex);
                dismissed = m_dismissed;
            }
            if (!dismissed && m_handler)
                m_handler();
        },
        [this](std::shared_ptr<DABlockingAlert> alert) {
            bool dismissNow;
            {
                std::lock_guard lock(m_mutex);
                m_shown = alert;
                // Storing the alert and reading the flag in one locked step leaves no gap: either
                // dismiss finds m_shown, or this callback finds the flag set and closes the alert
                // itself.
                dismissNow = m_dismissed;
            }
            if (dismissNow)
                alert->dismiss();
        });
    // The question is over, so a later dismiss finds no alert to close.
    std::lock_guard lock(m_mutex);
    m_shown.reset();
}

void DAUserInterruptAlert::dismiss()
{
    std::shared_ptr<DABlockingAlert> shown;
    {
        std::lock_guard lock(m_mutex);
        m_dismissed = true;
        shown = m_shown;
    }
    if (shown)
        shown->dismiss();
}

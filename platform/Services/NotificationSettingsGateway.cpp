/*
 * Passes an override to the process-wide settings state and answers true, or answers false without
 * touching that state once it has been invalidated.
 */
#include <Services/NotificationSettingsGateway.h>
#include <Services/NotificationSettingsState.h>

std::shared_ptr<NotificationSettingsGateway> NotificationSettingsGateway::create()
{
    return std::make_shared<NotificationSettingsGateway>();
}

bool NotificationSettingsGateway::setBehaviorOverrideStatus(int64_t status, int64_t source)
{
    if (!m_valid)
        return false;
    NotificationSettingsState::shared()->setBehaviorOverrideStatus(status, source);
    return true;
}

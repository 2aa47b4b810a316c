/*
 * Adapts the system's user-notification alert to the blocking-alert interface. The service creates
 * the system alert from the caller's options and wraps it; the wrapper then passes on waiting and
 * dismissal and translates the user's answer.
 */
#include <Diagnostics/Shared/Components/DAUserNotificationAlertService.h>

#include <Vexbase/DiagnosticLogHandle.h>
#include <Services/UserNotificationAlert.h>

namespace {

class UserNotificationBlockingAlert final : public DABlockingAlert {
public:
    explicit UserNotificationBlockingAlert(std::shared_ptr<services::UserNotificationAlert> alert)
        : m_alert(std::move(alert))
    {
    }
    Response waitForResponse() override
    {
        switch (m_alert->waitForResponse()) {
        case services::UserNotificationResponse::Default: return Response::Default;
        case services::UserNotificationResponse::Alternate: return Response::Alternate;
        case services::UserNotificationResponse::Other: return Response::Other;
        case services::UserNotificationResponse::Cancel: return Response::Dismissed;
        }
        // Reached only if the system returns a value outside the four cases; it then counts as
        // Other.
        return Response::Other;
    }
    void dismiss() override { m_alert->cancel(); }

private:
    // Never null: createAlert wraps an alert only after checking it, and both methods use it
    // unchecked.
    std::shared_ptr<services::UserNotificationAlert> m_alert;
};

}

std::shared_ptr<DABlockingAlert> DAUserNotificationAlertService::createAlert(const core::Dictionary& options)
{
    core::ErrorPtr error;
    auto alert = services::UserNotificationAlert::create(options, 0, 0, &error);
    if (!alert) {
        // The error may be empty even when creation fails, so a null argument is logged in its
        // place.
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryAlerts).error("User notification alert refused: %@",
                                               error ? core::FormatArg(error) : core::FormatArg(nullptr));
        return nullptr;
    }
    return std::make_shared<UserNotificationBlockingAlert>(std::move(alert));
}

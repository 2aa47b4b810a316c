#include <Merrow/MUISPresentPowerReserveConfirmationAlert.h>

#include <Core/DispatchQueue.h>
#include <Merrow/MRLSModalAppAlertSuppressionAssertion.h>
#include <Services/UserNotificationAlert.h>

void MUISPresentPowerReserveConfirmationAlert(std::function<void(bool confirmed)> completion)
{
    core::MutableDictionary options;
    options.set(services::UserNotificationAlert::kHeaderKey, "POWER_RESERVE_TITLE");
    options.set(services::UserNotificationAlert::kMessageKey, "POWER_RESERVE_MESSAGE");
    options.set(services::UserNotificationAlert::kDefaultButtonKey, "CANCEL");
    options.set(services::UserNotificationAlert::kAlternateButtonKey, "POWER_RESERVE_PROCEED");
    options.set(services::UserNotificationAlert::kTopMostKey, true);
    options.set(MRLSUserNotificationAlertServiceName, MUISPowerReserveAlertServiceName);
    auto alert = services::UserNotificationAlert::create(options.build(), 0, 0, nullptr);
    auto finish = [completion = std::move(completion)](bool confirmed) {
        if (completion)
            core::DispatchQueue::main()->async([completion, confirmed] { completion(confirmed); });
    };
    if (!alert) {
        finish(false);
        return;
    }
    core::DispatchQueue::global()->async([alert, finish] {
        finish(alert->waitForResponse() == services::UserNotificationResponse::Alternate);
    });
}

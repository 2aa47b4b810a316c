/*
 * Shows a system alert with two buttons and turns its answer into one yes or no for the caller.
 * Both the failure to create the alert and the wearer's response go through the same finish step.
 */
#include <Merrow/MUISPresentPowerReserveConfirmationAlert.h>

#include <Core/DispatchQueue.h>
#include <Merrow/MRLSModalAppAlertSuppressionAssertion.h>
#include <Services/UserNotificationAlert.h>

void MUISPresentPowerReserveConfirmationAlert(std::function<void(bool confirmed)> completion)
{
    core::MutableDictionary options;
    options.set(services::UserNotificationAlert::kHeaderKey, kMUISPowerReserveConfirmationTitle);
    options.set(services::UserNotificationAlert::kMessageKey, kMUISPowerReserveConfirmationMessage);
    options.set(services::UserNotificationAlert::kDefaultButtonKey, kMUISPowerReserveConfirmationCancel);
    options.set(services::UserNotificationAlert::kAlternateButtonKey, kMUISPowerReserveConfirmationProceed);
    options.set(services::UserNotificationAlert::kTopMostKey, true);
    options.set(MRLSUserNotificationAlertServiceName, MUISPowerReserveAlertServiceName);
    auto alert = services::UserNotificationAlert::create(options.build(), 0, 0, nullptr);
    // The completion is queued and not called inside this function or on the response's thread. An
    // empty completion is skipped.
    auto finish = [completion = std::move(completion)](bool confirmed) {
        if (completion)
            core::DispatchQueue::main()->async([completion, confirmed] { completion(confirmed); });
    };
    if (!alert) {
        finish(false);
        return;
    }
    // The answer comes from the alert's screen or the wearer, on their thread; no thread waits for it.
    alert->onResponse([finish](services::UserNotificationResponse response) {
        // Proceed is the alternate button, so that answer alone means YES; Cancel and any other
        // response give NO.
        finish(response == services::UserNotificationResponse::Alternate);
    });
}

// Options of user-notification alerts and of the eco-mode shutdown arrive from other processes as wire values.
#include <Core/Wire.h>
#include <Merrow/MRLSShutdownForEcoMode.h>
#include <Merrow/PowerReserve.h>
#include <Services/UserNotificationAlertCenter.h>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ErrorPtr error;
    core::Value value = core::Wire::decode(data, size, &error);
    const core::Dictionary* options = value.ifDictionary();
    if (!options)
        return 0;
    auto center = services::UserNotificationAlertCenter::create();
    if (auto alert = center->createAlert(*options, 0, 0, &error)) {
        // The alert is answered, answered again and cancelled before waitForResponse(), as this
        // one thread couldn't answer while it waits.
        alert->answer(services::UserNotificationResponse::Alternate);
        alert->answer(services::UserNotificationResponse::Other);
        alert->cancel();
        (void)alert->waitForResponse();
        (void)alert->description();
    }
    // Runs on the same options even when createAlert() gave no alert.
    MRLSShutdownForEcoMode(*options);
    // The PowerReserve is shared between runs, so it is reset before the next input.
    merrow::PowerReserve::shared().resetForTesting();
    return 0;
}

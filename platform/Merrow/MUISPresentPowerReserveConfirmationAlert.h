// platform/Merrow/MUISPresentPowerReserveConfirmationAlert.h
#pragma once
#include <functional>

// The service name of the confirmation (alert suppression lets it through when allowed).
inline constexpr const char* MUISPowerReserveAlertServiceName = "com.tamber.merrow.powerreserve";

// What the confirmation says.
inline constexpr const char* kMUISPowerReserveConfirmationTitle = "Power Reserve";
inline constexpr const char* kMUISPowerReserveConfirmationMessage =
    "The watch will show only the time. To leave Power Reserve, press and hold the side button.";
inline constexpr const char* kMUISPowerReserveConfirmationCancel = "Cancel";
inline constexpr const char* kMUISPowerReserveConfirmationProceed = "Proceed";

// Asks the wearer, in a system alert, whether to go into the power reserve. The completion runs once, on the
// main queue, with YES when the wearer confirmed and NO when cancelled or when the alert could not be shown.
// The call returns at once: the alert is waited for on a background queue.
void MUISPresentPowerReserveConfirmationAlert(std::function<void(bool confirmed)> completion);

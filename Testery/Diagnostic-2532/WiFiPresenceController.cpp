/*
 * Asks the Wi-Fi manager, through functions bound at run time, for its devices and turns their
 * number into the check's status. The count passes from wifiDeviceCount to checkPresence and on to
 * start, with a negative count standing for "cannot tell" so that it never mixes with zero.
 */
#include <Testery/Diagnostic-2532/WiFiPresenceController.h>

#include <Diagnostics/Shared/Components/DAWiFiManagerBinding.h>
#include <Vexbase/DiagnosticLogHandle.h>

void WiFiPresenceController::start()
{
    // A cancelled check stores no status but is still marked finished.
    if (!isCancelled())
        result()->setStatusCode(checkPresence().integerValue());
    setFinished(true);
}

core::Value WiFiPresenceController::checkPresence()
{
    int64_t count = wifiDeviceCount().integerValue();
    if (count < 0)
        return core::Value(-901);
    return core::Value(count >= 1 ? 0 : 900);
}

core::Value WiFiPresenceController::wifiDeviceCount()
{
    auto log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    auto& binding = DAWiFiManagerBinding::shared();
    auto create = binding.clientCreate();
    auto copyDevices = binding.clientCopyDevices();
    // A watch whose library lacks a function cannot tell: that is not the same as having no Wi-Fi.
    if (!create || !copyDevices) {
        log.error("[ERROR] Wi-Fi manager library or its functions could not be bound");
        return core::Value(DAWiFiDeviceCountUnknown);
    }
    auto client = create(nullptr, 0);
    if (!client) {
        log.error("WiFiClientCreate failed");
        return core::Value(DAWiFiDeviceCountUnknown);
    }
    // A missing list counts as zero devices and leads to 900, unlike a missing client, which leads
    // to -901.
    auto devices = copyDevices(client);
    return core::Value(static_cast<int64_t>(devices ? devices->size() : 0));
}

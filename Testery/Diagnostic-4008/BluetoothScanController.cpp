/*
 * Runs one Bluetooth scan and turns its outcome into the check's status. start() blocks in
 * checkPresence() until the scan's completion signals, then stores the status unless the check was
 * cancelled, and marks the check finished either way.
 */
#include <Testery/Diagnostic-4008/BluetoothScanController.h>

#include <Core/DispatchQueue.h>
#include <Core/Semaphore.h>
#include <Testery/Diagnostic-4008/OSDBluetooth.h>
#include <Vexbase/DiagnosticLogHandle.h>

void BluetoothScanController::start()
{
    core::Value status = checkPresence();
    if (!isCancelled())
        result()->setStatusCode(status.integerValue());
    setFinished(true);
}

core::Value BluetoothScanController::checkPresence()
{
    // Shared with the completion, which writes it before signalling. It stays 900 only after a
    // cancel, and start() then does not store it.
    auto status = std::make_shared<int64_t>(900);
    auto done = core::Semaphore::create(0);
    auto queue = core::DispatchQueue::create("com.tamber.Diagnostics.DABluetooth");
    auto self = std::static_pointer_cast<BluetoothScanController>(shared_from_this());
    OSDBluetooth::sharedInstance()->performScanOnQueue(
        queue, kScanTime, kGracePeriod,
        [self, status, done](std::optional<OSDBluetooth::Devices> devices, core::ErrorPtr error) {
            auto log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
            if (!self->isCancelled()) {
                if (error) {
                    log.error("Bluetooth scan error: %@", error);
                    *status = error->code();
                } else {
                    log.log("Bluetooth scan completed successfully. Devices: %@",
                            OSDBluetooth::describeDevices(devices));
                    *status = 0;
                }
            }
            // Signalled on the cancelled and failed paths too, or the wait below would not end.
            done->signal();
        });
    done->wait();
    return core::Value(*status);
}

/*
 * Turns the arrival of a sensor sample into a status: start() blocks in a run loop while a handler
 * on a separate queue sets a shared flag and stops that loop. The flag decides the outcome, not
 * how the loop ended. The controller finishes in every case, but stores a status only if it was
 * not cancelled.
 */
#include <Testery/Diagnostic-4000/HeartRateSensorDataController.h>

#include <Core/OperationQueue.h>
#include <Core/RunLoop.h>
#include <Testery/Common/OSDLumar.h>
#include <Testery/Common/OSDLumarConstants.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <atomic>
#include <optional>

void HeartRateSensorDataController::start()
{
    int64_t status = 900;
    if (!isCancelled())
        status = checkPresence().integerValue();
    // Asked again because the cancel can arrive while checkPresence() is waiting.
    if (!isCancelled())
        result()->setStatusCode(status);
    setFinished(true);
}

core::Value HeartRateSensorDataController::checkPresence()
{
    auto log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    auto found = std::make_shared<std::atomic<bool>>(false);
    auto lumar = OSDLumar::init();
    auto runLoop = core::RunLoop::current();
    auto queue = core::OperationQueue::create("com.tamber.Diagnostics.lumar");
    queue->setMaxConcurrentOperationCount(1);

    // The schedule goes back only when it could be read: a failed read must not put 0 into the sensor.
    std::optional<uint8_t> saved;
    if (lumar) {
        uint8_t schedule = 0;
        if (lumar->getScanSchedule(&schedule))
            saved = schedule;
        lumar->setScanSchedule(OSDLumarScanScheduleGreenInfrared);
    }

    auto handler = std::make_shared<const OSDLumar::Handler>(
        [found, runLoop, log](std::shared_ptr<OSDLumarData> data, core::ErrorPtr) {
            // Samples already queued behind the first are dropped. The queue runs one operation at
            // a time, so two handlers cannot both find the flag unset.
            if (found->load())
                return;
            log.log("Lumar input summary data: %@", core::Value(data->summary()));
            found->store(true);
            runLoop->stop();
        });
    // Started from inside the loop, so the first sample cannot call stop() before the loop runs.
    // Without a device the loop still waits its full time.
    runLoop->performBlock([lumar, queue, handler] {
        if (lumar)
            lumar->startLumarUpdatesToQueue(queue, handler);
    });
    runLoop->runFor(kSampleWait);

    if (lumar)
        lumar->stopLumarUpdates();
    // After this no handler is still running, so the flag is final when it is read below.
    queue->waitUntilAllOperationsAreFinished();
    if (lumar && saved)
        lumar->setScanSchedule(*saved);

    if (found->load()) {
        log.log("Heart Rate Sensor found.");
        return core::Value(0);
    }
    log.error("Heart Rate Sensor NOT found.");
    return core::Value(900);
}

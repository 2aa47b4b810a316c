/*
 * Checks for the crown's optical sensor by waiting in a run loop until an image packet arrives on
 * a separate queue. The shared status starts at 900 and doubles as the "nothing yet" mark: the
 * first packet sets it to 0 and stops the loop. start() stores the value unless the test was
 * cancelled, and finishes either way.
 */
#include <Testery/Diagnostic-4001/RotackDataController.h>

#include <Core/OperationQueue.h>
#include <Core/RunLoop.h>
#include <Testery/Common/OSDKiro.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <atomic>

void RotackDataController::start()
{
    int64_t status = 900;
    if (!isCancelled())
        status = checkPresence().integerValue();
    if (!isCancelled())
        result()->setStatusCode(status);
    setFinished(true);
}

core::Value RotackDataController::checkPresence()
{
    auto log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    auto status = std::make_shared<std::atomic<int64_t>>(900);
    auto runLoop = core::RunLoop::current();
    auto queue = core::OperationQueue::create("com.tamber.Diagnostics.rotack");
    queue->setMaxConcurrentOperationCount(1);
    auto kiro = OSDKiro::init();
    if (!kiro)
        return core::Value(900);

    // The mode goes back only when it could be read: a failed read must not put mode 0 into the sensor.
    std::optional<uint32_t> saved = kiro->readOperatingMode();
    // The mode change and the updates begin inside the running loop, so a quick first packet
    // cannot stop it too early.
    runLoop->performBlock([kiro, queue, status, runLoop, log] {
        kiro->setOperatingMode(kImageMode);
        kiro->startKiroImageUpdatesToQueue(queue, [status, runLoop, log](const auto& packet, const core::ErrorPtr&) {
            // Any value but 900 means a packet was already taken, so later ones are ignored.
            if (status->load() != 900)
                return;
            log.debug("Rotack image data: %@", packet->description());
            status->store(0);
            runLoop->stop();
        });
    });
    runLoop->runFor(kPacketWait);

    kiro->stopKiroImageUpdates();
    // Lets handlers already queued finish before the mode goes back and the status is read.
    queue->waitUntilAllOperationsAreFinished();
    if (saved)
        kiro->setOperatingMode(*saved);

    if (status->load() == 0)
        log.log("Rotack was found!");
    else
        log.error("Rotack was not found");
    return core::Value(status->load());
}

/*
 * Picks a probe from the inputs' identifier, then repeats it between run-loop waits until it
 * succeeds, the passes run out or the check is cancelled. setupWithInputs has to come before
 * start, which reads the stored inputs, as does the dock probe. The dock probe also writes the
 * result data itself, while start alone sets the status code and marks the check finished.
 */
#include <Testery/Diagnostic-3907/AccessoryPresenceController.h>

#include <Core/RunLoop.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Radios/AccessoryManager.h>
#include <Radios/AudioSession.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <algorithm>
#include <functional>

void AccessoryPresenceController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs,
                                                  std::shared_ptr<VKResponder> responder)
{
    (void)responder;
    // Inputs of another type leave this null; start then works with an empty identifier, finds no
    // probe and reports -901.
    m_inputs = std::dynamic_pointer_cast<AccessoryPresenceInputs>(inputs);
}

void AccessoryPresenceController::start()
{
    auto log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    int64_t status = 900;
    std::function<bool()> probe;
    const std::string identifier = m_inputs ? m_inputs->identifier() : std::string();
    if (identifier == DAIdentifierUSB)
        probe = [this] { return isDeviceDocked(); };
    else if (identifier == DAIdentifierMiniJack)
        probe = [this] { return isHeadsetPluggedIn(); };
    log.log("Check accessory %@ with time out of %lu seconds", identifier,
            static_cast<unsigned long>(m_inputs ? m_inputs->timeout() : 0));
    if (!isCancelled()) {
        if (!probe) {
            log.error("Test %@ is not found.", identifier);
            status = -901;
        } else {
            // The wait follows the probe even on a hit, so a hit on the first pass still takes a
            // second. With a time-out of 5, the probes run at 0, 1, 2, 3 and 4 seconds and the
            // loop gives up at 5.
            for (uint64_t pass = 0; !isCancelled();) {
                if (probe())
                    status = 0;
                core::RunLoop::current()->runFor(kPollInterval);
                if (status != 900)
                    break;
                if (++pass >= m_inputs->timeout())
                    break;
            }
        }
    }
    // Cancellation may arrive during a wait, so it is tested again: a cancelled check finishes
    // without a status code.
    if (!isCancelled())
        result()->setStatusCode(status);
    setFinished(true);
}

bool AccessoryPresenceController::isDeviceDocked()
{
    const auto& wanted = m_inputs->modelNumbers();
    bool matched = false;
    for (const auto& accessory : radios::AccessoryManager::shared()->connectedAccessories()) {
        if (!accessory.modelNumber
            || std::find(wanted.begin(), wanted.end(), *accessory.modelNumber) == wanted.end())
            continue;
        // The loop goes on after a match and each later match replaces this data, so the last
        // listed dock is the one reported.
        result()->setData(core::Dictionary{{"dockModel", stringOrNull(accessory.modelNumber)}});
        matched = true;
    }
    return matched;
}

bool AccessoryPresenceController::isHeadsetPluggedIn()
{
    auto log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    bool matched = false;
    for (const auto& output : radios::AudioSession::sharedInstance()->currentRoute().outputs) {
        log.log("Audio Out: %@", output.portType);
        if (output.portType == radios::kAudioSessionPortHeadphones || output.portType == radios::kAudioSessionPortLineOut)
            matched = true;
    }
    return matched;
}

// Testery/Common/DAInteractiveTestController.h
#pragma once
#include <Core/Log.h>
#include <Core/Timer.h>
#include <Core/Value.h>
#include <Merrow/MRLSBacklightAssertion.h>
#include <Vexkit/VKDiagnosticViewController.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The life cycle every interactive test shares. A test derives from it, keeps its inputs, builds its screen in
// start and ends through `endTestWithStatusCode`; this base holds the one armed timer, the backlight assertion
// and the one ended flag, and answers the presentation questions (status bar hidden, portrait only).
//
//   state     entered by                               left by
//   created   the runtime made the controller          setupWithInputs (the runtime validated the inputs)
//   set up    setupWithInputs returned                 start; or the end, when set-up found something missing
//   running   start                                    endTestWithStatusCode
//   ended     endTestWithStatusCode, once              teardown
//   torn down teardown (the host's last call)          -
//
// The end runs once: it sets the ended flag, cleans up (timer, assertion and what the test opened), stores the
// status code and data and finishes, at once or after a delay that leaves the last screen visible. Whatever may
// still arrive afterwards — a timer that was due, a delayed step, a check-mark completion, an alert action, an
// event handed to the main queue — goes through `guarded`, which does nothing once the test has ended, and
// arming a timer or taking an assertion after the end does nothing either. So no timer or assertion is armed and
// no result changes after the end, whatever the order in which late callbacks run.
//
//     class CrownTest : public DAInteractiveTestController {
//         void start() override {
//             takeBacklightAssertion("Sarnet Diagnostics: Rotack Test Running", 10);
//             armTimer(10, [this] { noInputTimedOut(); });   // runs only while the test goes on
//         }
//         void cleanUp() override { monitor->stopMonitoring(); DAInteractiveTestController::cleanUp(); }
//         void noInputTimedOut() { presentNoInputAlert([this] { reset(); }, [this] { endTestWithStatusCode(1, {}); }); }
//     };
class DAInteractiveTestController : public VKDiagnosticViewController {
public:
    using Step = std::function<void()>;

    // Portrait only, without the status bar.
    bool prefersStatusBarHidden() const override { return true; }
    bool shouldAutorotate() const override { return false; }
    int supportedInterfaceOrientations() const override { return 2; }
    int preferredInterfaceOrientationForPresentation() const override { return 1; }

    // The host's last call: the same clean-up as the end.
    void teardown() override;

    // Ends the test once: clean-up, then the status code and data into the result, then the finish (after
    // `finishDelay` seconds on the main run loop, or at once for 0). Later calls do nothing.
    void endTestWithStatusCode(int64_t code, core::Dictionary data = {}, double finishDelay = 0);
    bool hasEnded() const { return m_ended.load(); }
    bool vk_hasEnded() const override { return hasEnded(); }

    // Layout constants come in a regular and a compact value; the answer is worked out once per process.
    static bool isDeviceCompact();

    // The extension's own texts (its main bundle's table; a missing key shows as the key).
    static std::string localizedString(const std::string& key);

    // Test-automation hooks: posted only while automation is enabled.
    static bool testAutomationEnabled();
    static void postConfiguration(const core::Dictionary& configuration);
    static void postInteractiveTestEvent(const std::string& name, const core::Dictionary& info);

    // The tests' log handle.
    static const core::Log& log();

protected:
    // Releases what the test holds: the armed timer and the backlight assertion. A test that opened more
    // (a monitor, a display link) overrides it and calls this one too. Safe to run twice.
    virtual void cleanUp();

    // The one armed timer, on the calling thread's run loop, one-shot unless it repeats (then every `seconds`
    // until clean-up): arming drops the held one; after the end nothing is armed. The step runs only while the
    // test goes on.
    void armTimer(double seconds, Step step, bool repeats = false);
    void invalidateTimer();
    bool hasTimer() const { return m_timer != nullptr; }
    // The held timer has neither fired nor been invalidated.
    bool timerIsArmed() const { return m_timer && m_timer->isValid(); }

    // The backlight assertion (main display, keeps the screen on, gestures allowed): take one when none is
    // held, or renew on input (a new one in place of the held one). Nothing after the end.
    void takeBacklightAssertion(const std::string& reason, double timeoutSeconds);
    void renewBacklightAssertion(const std::string& reason, double timeoutSeconds);
    const std::shared_ptr<MRLSBacklightAssertion>& backlightAssertion() const { return m_backlightAssertion; }
    void releaseBacklightAssertion();

    // `step` holding the controller weakly, doing nothing once it has gone or the test has ended.
    Step guarded(Step step);
    // The guarded step after `delay` seconds on the main run loop.
    void performAfter(double delay, Step step);
    // Hands work from another thread to the main queue; the controller is held until it has run, and the
    // work does nothing when the test has ended by then.
    void performOnMain(Step step);

    // The no-input alert: "RETRY" and "CONTINUE" over the message "NO_INPUT_DETECTED", presented by this
    // controller. Each action runs only while the test goes on.
    void presentNoInputAlert(Step retry, Step proceed);

    std::shared_ptr<DAInteractiveTestController> sharedSelf();

private:
    std::atomic<bool> m_ended{false};
    std::shared_ptr<core::Timer> m_timer;
    std::shared_ptr<MRLSBacklightAssertion> m_backlightAssertion;
};

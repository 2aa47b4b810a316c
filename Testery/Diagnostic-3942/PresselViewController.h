// Testery/Diagnostic-3942/PresselViewController.h
#pragma once
#include <Hardware/MTDevice.h>
#include <Testery/Common/DAInteractiveTestController.h>
#include <Testery/Diagnostic-3942/PresselInputs.h>
#include <Testery/Diagnostic-3942/PresselPressMachine.h>
#include <Testery/Diagnostic-3942/PresselRingView.h>
#include <UI/AnimationDelegate.h>
#include <UI/Label.h>
#include <UI/LayoutConstraint.h>
#include <UI/ShapeLayer.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {
class Window;
}

// The path callback given to the multitouch device: the context is the controller.
void presselPathCallback(hw::MTDevice& device, int32_t path, int32_t state, const hw::MTTouch& touch,
                         const std::shared_ptr<void>& context);

// The Pressel pressure test: the screen is divided into a grid of cells; one target cell at a time shows a ring
// that grows (or shrinks) and changes colour with the force, and for each pressure point in turn the wearer
// presses until the force reaches it. Status 0 when every point of every target was reached, 1 when any was
// missed, with the targets that missed points under "failedPresses".
//
// One point of one target goes through these phases (the times are the inputs' seconds):
//
//   phase     begins with                              ends with
//   waiting   the no-input timer (start, next point,   the first on-target touch (the partial-input timer
//             next target, RETRY)                      replaces it); the no-input timeout
//   pressing  the first on-target touch                the force reaching the point; the partial-input
//                                                      timeout, carried out once the finger is up
//   reached   the force reaching the point             the lift: the ring closes, the check mark
//   given up  the partial-input timeout                the check mark over the failed-coloured ring
//   no input  the no-input timeout                     the check mark, then the alert: RETRY asks again,
//                                                      CONTINUE gives up the target's remaining points
//   next      the check mark plus 0.5 s, or CONTINUE   the next point, the next target or the end
//
// The press state itself lives in PresselPressMachine; this controller draws it, runs the timers, the
// backlight assertion and the alert, and owns the touch device from set-up until clean-up. The force-press
// gesture is off in the test's window from start to clean-up. The host is told 1.0 s after the end.
class PresselViewController : public DAInteractiveTestController, public ui::AnimationDelegate {
public:
    static constexpr const char* kBacklightReason = "Sarnet Diagnostics: Pressel Test Running";
    static constexpr uint32_t kSoundReached = 1457;
    static constexpr uint32_t kDeviceStartOption = 0x20000000;
    static constexpr uint32_t kMaximumParserType = 999;
    static constexpr double kFinishDelay = 1.0;
    static constexpr double kNextTargetDelay = 0.5;
    static constexpr double kCheckDuration = 0.375;
    static constexpr double kCheckDelay = 0.15;
    static constexpr const char* kTargetAppearedEvent = "PresselTargetAppeared";

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    void updateViewConstraints() override;
    void animationDidStop(const std::shared_ptr<ui::Animation>& animation, bool finished) override;

    // One update of the touch device, on the run loop the device's source was added to.
    void handlePathUpdate(const hw::MTTouch& touch);
    // The end: clean-up, the status and {"failedPresses": ...} once set-up got past its checks, finished 1 s later.
    void endTestWithStatusCode(int64_t code);

    // The check mark's three points around (px, py) for a starting circle ratio.
    static std::vector<ui::Point> checkMarkPoints(ui::Point at, float startingCircleRatio);
    // The status label's distance below the top layout guide.
    static double labelBottomOffset() { return isDeviceCompact() ? 38.0 : 42.5; }

    // What tests look at.
    const PresselPressMachine& machine() const { return m_machine; }
    const std::shared_ptr<PresselRingView>& presselRingView() const { return m_presselRingView; }
    const std::shared_ptr<ui::Label>& statusLabel() const { return m_statusLabel; }
    const std::shared_ptr<ui::ShapeLayer>& check() const { return m_check; }
    const std::shared_ptr<hw::MTDevice>& builtInDevice() const { return m_builtInDevice; }
    bool hasArmedTimer() const { return hasTimer(); }
    bool holdsBacklightAssertion() const { return backlightAssertion() != nullptr; }
    // Test seam: the target order's randomness.
    void setRandom(PresselPressMachine::Random random) { m_random = std::move(random); }

protected:
    void cleanUp() override;

private:
    void setupHIDPresselRecognizer();
    void postConfiguration();
    void postTargetAppeared();
    void setupView();
    void presentRingWithTestCoordinateGridIndex(uint32_t cell);
    void applyTargetColors(uint32_t cell);
    void noInputTimedOut();
    void partialInputTimedOut();
    void showTimedOutRing();
    void playCheckAnimationAtPoint(ui::Point at);
    void removeCheck();
    void checkForNextTargetWithTestCoordinateGridIndex();
    void retryButtonAction();
    void continueButtonAction();
    void ringClosed();
    void armNoInputTimer();

    std::shared_ptr<PresselInputs> m_inputs;
    PresselPressMachine m_machine;
    PresselPressMachine::Random m_random = PresselPressMachine::defaultRandom();
    bool m_setUpPassed = false;
    bool m_noInputTimerFired = false;
    std::shared_ptr<hw::MTDevice> m_builtInDevice;
    std::weak_ptr<ui::Window> m_gestureWindow;
    std::shared_ptr<PresselRingView> m_presselRingView;
    std::shared_ptr<ui::Label> m_statusLabel;
    std::shared_ptr<ui::ShapeLayer> m_check;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> m_constraints;
};

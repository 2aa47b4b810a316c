// Testery/Diagnostic-3983/DARotackViewController.h
#pragma once
#include <Diagnostics/Shared/Views/DACheckAnimationView.h>
#include <Testery/Common/DAHIDEventMonitorDelegate.h>
#include <Testery/Common/DAInteractiveTestController.h>
#include <Testery/Common/OSDKiro.h>
#include <Testery/Diagnostic-3983/DAArcView.h>
#include <Testery/Diagnostic-3983/DAArrowView.h>
#include <Testery/Diagnostic-3983/DARotackInputs.h>
#include <UI/Label.h>
#include <UI/LayoutConstraint.h>
#include <cstdint>
#include <memory>
#include <optional>

// The crown rotation test: the wearer turns the crown `totalRotations` full turns in each direction asked for
// ("Up", away from the side button, or "Down"); crown scroll steps fill a ring, a check mark confirms each turn.
// It reports per direction whether every turn was completed in time, with the time of every counted event and
// the start and end of every turn.
//
// A turn goes through these states (the test's start puts the first turn into waiting):
//
//   state     entered by                            left by
//   waiting   start; a reset                        a scroll event (turning); the no-input timer (no input)
//   turning   the first scroll event                the count reaching a full turn (completed); the
//                                                   partial-input timer (missed)
//   completed the count reaching a full turn        the check mark plus 0.5 s (the next turn or direction)
//   missed    the partial-input timer               the check mark plus 0.5 s (the next turn or direction)
//   no input  the no-input timer                    RETRY (waiting, same turn); CONTINUE (next, turn missed)
//
// Scroll events count from start on. In completed and missed they still add ticks and steps to the turn, but
// a missed turn never completes, and no timer is armed (the completion stopped the partial-input timer); under
// the no-input check mark and alert they are ignored. A turn is closed once. A change of the wearing side seen
// at a scroll event ends the test with -11.
class DARotackViewController : public DAInteractiveTestController, public DAHIDEventMonitorDelegate {
public:
    enum class TurnState { Waiting, Turning, Completed, Missed, NoInput };
    static constexpr const char* kBacklightReason = "Sarnet Diagnostics: Rotack Test Running";
    static constexpr uint32_t kSoundCompleted = 1457;
    static constexpr uint32_t kSoundWrongWay = 1409;

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    void handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event) override;
    void updateViewConstraints() override;

    // The end: -10 finishes at once with no data; every other code reports the side and the directions so far
    // (when set-up got past its checks) and finishes 1 s later.
    void endTestWithStatusCode(int64_t code);

    // What tests look at.
    TurnState turnState() const { return m_turnState; }
    uint32_t currentRotackRotateState() const { return m_currentRotackRotateState; }
    int32_t totalRotackSteps() const { return m_totalRotackSteps; }
    bool rotackLeftPlacement() const { return m_rotackLeftPlacement; }
    bool fillRingCounterClockwise() const { return m_fillRingCounterClockwise; }
    const std::shared_ptr<DAArcView>& ringView() const { return m_ringView; }
    const std::shared_ptr<DAArrowView>& arrowView() const { return m_arrowView; }
    const std::shared_ptr<DACheckAnimationView>& checkAnimationView() const { return m_checkAnimationView; }
    const std::shared_ptr<ui::Label>& testLabel() const { return m_testLabel; }
    core::Array allResults() const { return m_allResults.build(); }
    size_t tickCount() const { return m_ticks.size(); }

    // A scroll value as steps: truncated toward zero and held to 32 bits; NaN counts as 0.
    static int32_t stepsOfScroll(double value);

protected:
    void cleanUp() override;

private:
    bool determineRotackRotateState();
    void countScroll(const std::shared_ptr<const hw::HIDEvent>& event);
    void checkPositiveRotackRotationWithSteps(int32_t steps);
    void checkNegativeRotackRotationWithSteps(int32_t steps);
    void updateRingAnimationWithSteps(int32_t steps);
    void checkForNextDirection();
    void noInputTimedOut();
    void partialInputTimedOut();
    void closeTurnAfterCheckMark();
    void resetEverything();
    void presentDirectionArrow();
    void setupView();
    void wrongWay();
    static core::Value now();

    std::shared_ptr<DARotackInputs> m_inputs;
    std::shared_ptr<OSDKiro> m_rotack;
    bool m_setUpPassed = false;
    bool m_started = false;
    TurnState m_turnState = TurnState::Waiting;
    uint32_t m_currentRotackRotateState = 0;
    int32_t m_totalRotackSteps = 0;
    uint32_t m_directionIndex = 0;
    bool m_rotackLeftPlacement = false;
    bool m_rotateAwayFromSideButton = false;
    bool m_fillRingCounterClockwise = false;
    bool m_directionMissed = false;
    bool m_directionCompleteUnsuccessfully = false;
    bool m_timerInvalidated = false;
    uint32_t m_completedRotations = 0;
    std::optional<core::Value> m_rotationStarted;
    std::optional<core::Value> m_rotationEnded;
    core::MutableArray m_allResults;
    core::MutableArray m_rotations;
    core::MutableArray m_ticks;

    std::shared_ptr<ui::Label> m_testLabel;
    std::shared_ptr<DAArcView> m_ringView;
    std::shared_ptr<DAArrowView> m_arrowView;
    std::shared_ptr<DACheckAnimationView> m_checkAnimationView;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> m_constraints;
};

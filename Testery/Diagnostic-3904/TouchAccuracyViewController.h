// Testery/Diagnostic-3904/TouchAccuracyViewController.h
#pragma once
#include <Core/Value.h>
#include <Testery/Common/DATouchTestController.h>
#include <Testery/Diagnostic-3904/TouchAccuracyInputs.h>
#include <UI/GestureRecognizer.h>
#include <UI/Geometry.h>
#include <UI/View.h>
#include <cstdint>
#include <memory>
#include <optional>

// The touch accuracy test: one target square at a time on a white screen, at the given positions in a random
// order; the wearer taps each. A press is a hit when it begins inside the square (left and top edges inside,
// right and bottom outside); every completed press is the current target's one tap, and a missed target is
// not offered again. Status 0 when every tap hit, 1 after a miss, the partial-input time-out or CONTINUE on
// the no-input alert, -2 without the external power it requires.
//
//   state                  entered by              timer (backlight)          left by
//   prepared               set-up                  none                       start
//   waiting for a tap      start; RETRY            no-input                   first completed tap; timer: alert
//   alert shown            the no-input timer      none                       RETRY; CONTINUE: ended (1)
//   tapping                a tap leaving targets   partial-input              a tap: tapping or ended (0/1);
//                                                                             timer: ended (1)
//   ended                  the end, once           none                       -
//
// Power loss ends it (-2) from any state after set-up. After the end, presses, timers, alert actions and the
// battery notification change nothing: a lift after the last tap adds no tap and arms nothing.
class TouchAccuracyViewController : public DATouchTestController {
public:
    static constexpr const char* kBacklightReason = "Sarnet Diagnostics: Touch Accuracy Test Running";
    static constexpr const char* kPowerErrorLine = "[ERROR] - Touch Accuracy Test: Device not connected to power.";
    static constexpr const char* kTargetColor = "007AFF";
    static constexpr double kBorderWidth = 1.5;
    static constexpr double kFillDuration = 0.25;

    // touchStatus values.
    static constexpr uint32_t kNoPress = 0;
    static constexpr uint32_t kPressOutside = 1;
    static constexpr uint32_t kPressInside = 2;

    TouchAccuracyViewController() : DATouchTestController(kBacklightReason, kPowerErrorLine, 0) {}

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    bool shouldShowPressHomeLabel() const override { return false; }

    // Puts the inputs' positions into a uniformly random order (unseeded).
    static core::Array shuffledPositions(const core::Array& positions);

    // What tests look at.
    const std::shared_ptr<TouchAccuracyInputs>& inputs() const { return m_inputs; }
    const std::shared_ptr<ui::View>& targetView() const { return m_targetView; }
    uint32_t touchStatus() const { return m_touchStatus; }
    int32_t goodTaps() const { return m_goodTaps; }
    int32_t badTaps() const { return m_badTaps; }
    int32_t totalTaps() const { return m_goodTaps + m_badTaps; }
    core::Array allResults() const { return m_allResults.build(); }

protected:
    void timedOut() override;
    core::Dictionary testResultData() const override;

private:
    void shufflePositions();
    void setupView();
    void placeNextTarget(ui::View& target);
    void handleTouch(ui::GestureRecognizer& recognizer);
    void handleTouchBegan(ui::GestureRecognizer& recognizer);
    void handleTouchEnded();
    void checkForNextTarget();

    std::shared_ptr<TouchAccuracyInputs> m_inputs;
    std::shared_ptr<ui::View> m_targetView;
    std::shared_ptr<ui::GestureRecognizer> m_pressRecognizer;
    uint32_t m_touchStatus = kNoPress;
    ui::Point m_touchLocation;
    int32_t m_goodTaps = 0;
    int32_t m_badTaps = 0;
    core::MutableArray m_allResults;
};

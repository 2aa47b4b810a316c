// Testery/Diagnostic-3939/ButtonSwitchInputViewController.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Core/Value.h>
#include <Testery/Common/DAInteractiveTestController.h>
#include <Testery/Diagnostic-3939/ButtonSwitchInputs.h>
#include <Testery/Diagnostic-3939/DAButtonSwitchState.h>
#include <UI/Image.h>
#include <UI/ImageView.h>
#include <Vexbase/VBHardwareButtonEventMonitor.h>
#include <cstdint>
#include <memory>
#include <optional>

// The buttons and switch test: the wearer presses one hardware button a set number of times per segment, or
// moves the ringer switch through a sequence of positions, while a sprite-sheet animation shows what to do.
// The test takes the button's events at priority 200 and keeps them from everyone below (the app's own monitor
// at 26 among them), and reports every event it received.
//
//   state      entered by                                 left by
//   set up     setupWithInputs: timer, assertion, sheet,  start; the end (-2 no button or switch description, -4 no sheet)
//              machine, record list, monitor, observer
//   running    start: segment 0 (button) or state 1      the last segment passed (0, or 900 after a refused
//              (switch at its starting position)          event or CONTINUE); the listen time-out (1); the
//                                                         wearing side changing (-1); a switch not at its
//                                                         starting position (900, at start)
//   ended      the end, once                              teardown: the monitor stopped, then timer, assertion
//                                                         and observer released
//
// Events are stamped when the monitor hands them over and handled one by one on the main queue, the thread of
// the timers and alert actions, so that no two of them touch the counters at once. Only events between start's
// first segment and the end count; earlier and later ones are dropped. Ending stops nothing by itself: what
// would still arrive is dropped by the ended flag, and teardown releases it all.
class ButtonSwitchInputViewController : public DAInteractiveTestController {
public:
    static constexpr const char* kBacklightReason = "Sarnet Diagnostics: Button Test Running";
    static constexpr int kMonitorPriority = 200;

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    void teardown() override;
    bool shouldShowPressHomeLabel() const override { return false; }

    // The end: the status code and {"inputEvents": the records} (none for -2, or before the list exists).
    void endTestWithStatusCode(int64_t code);

    // The monitor's action: any thread; stamped here, handled on the main queue.
    void didReceiveButtonEvent(uint64_t event);

    // The event bits the test takes for an identifier: its pair, or every bit for another one.
    static uint64_t buttonMaskForIdentifier(const std::string& identifier);

    // What tests look at.
    int32_t currentSegment() const { return m_currentSegment; }
    int32_t currentSegmentActionCount() const { return m_currentSegmentActionCount; }
    bool buttonFailure() const { return m_buttonFailure; }
    std::optional<core::Array> allResults() const;
    const std::shared_ptr<ui::ImageView>& testImage() const { return m_testImage; }
    const std::shared_ptr<VBHardwareButtonEventMonitor>& buttonEventMonitor() const { return m_buttonEventMonitor; }

protected:
    // The end releases nothing; teardown does (see above).
    void cleanUp() override {}

private:
    bool setupTest();
    void setupView();
    void showNextSegment();
    void showSegmentFrames();
    void showTransitionWithRange(DAFrameRange range, Step completion);
    void playFrames(DAFrameRange range, int repeatCount);
    int32_t checkCurrentSwitchState();
    void handleButtonEvent(uint32_t event, uint64_t timestamp);
    void resetTimer();
    void timedOut();
    void noInputTimedOut();
    void cleanUpWithCompletion(std::function<void()> completion);
    size_t segmentCount() const;
    std::shared_ptr<DAStateRange> rangeOfSegment(int32_t index) const;

    std::shared_ptr<ButtonSwitchInputs> m_inputs;
    std::shared_ptr<DAParameters> m_parameters;
    std::shared_ptr<ui::Image> m_spriteImage;
    std::shared_ptr<ui::ImageView> m_testImage;
    std::shared_ptr<VBHardwareButtonEventMonitor> m_buttonEventMonitor;
    std::shared_ptr<DAButtonSwitchState> m_buttonSwitchState;
    std::shared_ptr<core::NotificationCenter::Token> m_orientationNotification;
    std::optional<core::MutableArray> m_allResults;
    int32_t m_currentSegment = -1;
    int32_t m_currentSegmentActionCount = 0;
    bool m_isSecondEvent = false;
    bool m_buttonFailure = false;
    bool m_takingEvents = false;
};

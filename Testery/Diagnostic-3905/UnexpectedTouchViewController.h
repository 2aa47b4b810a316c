// Testery/Diagnostic-3905/UnexpectedTouchViewController.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Diagnostics/Shared/Views/QPProgressIndicatorView.h>
#include <Testery/Common/DAInteractiveTestController.h>
#include <Testery/Common/MultiTouchHelper.h>
#include <Testery/Diagnostic-3905/UnexpectedTouchInputs.h>
#include <UI/Device.h>
#include <UI/Label.h>
#include <UI/LayoutConstraint.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The unexpected touch test: for `minutesToRun` minutes the screen stays on and asks to be left alone, and
// every touch that arrives is recorded and shown by colouring the region it landed in (the touch map's
// regions, else the whole background), which then fades. A progress ring and a text count the time down. It
// ends with 0 when no touch came and 1 when any did, with the touches, the screen size, the power state and
// the temperatures; when external power is required, with -2 (and no data) as soon as the watch is, or
// becomes, unplugged.
//
//   state     entered by                         left by
//   set up    setupWithInputs                    start
//   running   start: assertion, screen, ticks    the ring reaching 100 % (completed); power lost (ended, -2)
//   completed the last tick: "TEST_COMPLETED"    0.5 s later (ended, 0 or 1); power lost (ended, -2)
//   ended     the end, once                      teardown
//
// Touches count from start until the end, wherever they land; the regions only decide which view is coloured
// and reported.
class UnexpectedTouchViewController : public DAInteractiveTestController {
public:
    static constexpr const char* kBacklightReason = "Sarnet Diagnostics: Unexpected Touch Test Running";

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    void updateViewConstraints() override;

    void touchesBegan(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>& event) override;
    void touchesMoved(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>& event) override;
    void touchesEnded(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>& event) override;

    // What tests look at.
    int32_t secondsTicked() const { return m_secondsTicked; }
    const std::shared_ptr<QPProgressIndicatorView>& progressActivityView() const { return m_progressActivityView; }
    const std::shared_ptr<ui::Label>& progressLabel() const { return m_progressLabel; }
    const std::shared_ptr<ui::Label>& doNotDisturbLabel() const { return m_doNotDisturbLabel; }
    const std::vector<std::shared_ptr<ui::View>>& regionViews() const { return m_regionViews; }
    const std::vector<std::shared_ptr<ui::View>>& hitPixels() const { return m_hitPixels; }
    const std::vector<std::string>& touchEvents() const { return m_touchEvents; }

    // The text under the ring with `remaining` minutes left.
    static std::string remainingMinutesText(int32_t remaining);

protected:
    void cleanUp() override;

private:
    void setupView();
    void updateTimer();
    void recordTouch(const ui::TouchSet& touches, const char* eventName);
    void highlightView(const std::shared_ptr<ui::View>& view, const char* eventName);
    void batteryStateChanged();
    void endTest();
    void testFailedToExecuteWithStatusCode(int64_t code);
    bool powerRequired() const { return m_inputs && m_inputs->connectedToPowerRequired(); }

    std::shared_ptr<UnexpectedTouchInputs> m_inputs;
    std::shared_ptr<MultiTouchHelper> m_multitouchHelper;
    std::shared_ptr<ui::Device> m_device;
    std::shared_ptr<core::NotificationCenter::Token> m_batteryObserver;
    bool m_started = false;
    bool m_completed = false;
    int32_t m_secondsTicked = 0;

    // Parallel: entry i of each belongs to the same touch.
    std::vector<std::shared_ptr<ui::View>> m_hitPixels;
    std::vector<int64_t> m_hitPixelTimes;
    std::vector<std::string> m_touchEvents;

    std::shared_ptr<QPProgressIndicatorView> m_progressActivityView;
    std::shared_ptr<ui::Label> m_progressLabel;
    std::shared_ptr<ui::Label> m_doNotDisturbLabel;
    std::vector<std::shared_ptr<ui::View>> m_regionViews;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> m_constraints;
};

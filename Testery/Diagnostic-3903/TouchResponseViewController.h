// Testery/Diagnostic-3903/TouchResponseViewController.h
#pragma once
#include <Core/Value.h>
#include <Testery/Common/DATouchTestController.h>
#include <Testery/Diagnostic-3903/TouchResponseInputs.h>
#include <UI/Touch.h>
#include <UI/View.h>
#include <memory>
#include <vector>

// The touch response test: a white screen on which every region of the touch map is an invisible white view;
// wherever a finger comes down, slides or lifts on a region not yet touched, the region is painted in the
// block colour. Status 0 once every region is painted, 1 when no new region is painted for `timeoutSeconds`
// or after CONTINUE on the no-input alert (the regions not touched are listed), -2 without the external power
// it requires. A region view's tag tells its state: 1 not yet touched, 0 painted.
//
//   state                     entered by                timer                 left by
//   prepared                  set-up                    none                  start
//   waiting for a region      start; RETRY              no-input              first painted region; timer: alert
//   alert shown               the no-input timer        none                  RETRY; CONTINUE: ending (1)
//   painting                  each newly painted region region, timeoutSeconds last region: ending (0);
//                                                                             timer: ending (1)
//   ending                    the first end             none                  0.5 s later (at once for -2)
//
// The result is written once, at the first request to end; a later completion check, time-out or touch does
// nothing. The test posts its configuration but no events.
class TouchResponseViewController : public DATouchTestController {
public:
    static constexpr const char* kBacklightReason = "Sarnet Diagnostics: Touch Response Test Running";
    static constexpr const char* kPowerErrorLine = "[ERROR] - Touch Response Test: Device not connected to power.";
    static constexpr double kFinishDelay = 0.5;
    static constexpr int64_t kUntouchedTag = 1;
    static constexpr int64_t kTouchedTag = 0;

    TouchResponseViewController() : DATouchTestController(kBacklightReason, kPowerErrorLine, kFinishDelay) {}

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    bool shouldShowPressHomeLabel() const override { return false; }

    void touchesBegan(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>& event) override;
    void touchesMoved(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>& event) override;
    void touchesEnded(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>& event) override;

    // What tests look at.
    const std::shared_ptr<TouchResponseInputs>& inputs() const { return m_inputs; }
    const std::vector<std::shared_ptr<ui::View>>& touchRegions() const { return m_touchRegions; }

protected:
    void timedOut() override;
    core::Dictionary testResultData() const override;

private:
    void setupView();
    void examine(const ui::Touch& touch);
    void highlightView(ui::View& region);
    void checkIfAllViewsHaveBeenTouched();

    std::shared_ptr<TouchResponseInputs> m_inputs;
    std::vector<std::shared_ptr<ui::View>> m_touchRegions;
};

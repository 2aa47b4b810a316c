// Testery/Common/DATouchTestController.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Core/Value.h>
#include <Testery/Common/DAInteractiveTestController.h>
#include <Testery/Common/MultiTouchHelper.h>
#include <UI/Device.h>
#include <cstdint>
#include <memory>
#include <string>

// What the touch tests share: the external-power rule, the backlight assertion under the test's reason, the
// no-input alert, clean-up, the once-only end and the result keys that describe the device.
//
// - Power: a test that requires external power switches the device's battery monitoring on in set-up
//   (`setUpTouchTest`), and at the end of start (`watchPower`) observes the battery state and ends at once with
//   -2 unless external power is connected; later an unplugged or undetermined battery ends it with -2 too.
// - The no-input alert: RETRY renews the assertion with the no-input time-out and arms the no-input timer
//   again; CONTINUE calls the test's `timedOut`.
// - The end runs once (the base's ended flag): at -2 it logs the test's power line and reports an empty
//   dictionary, finished at once; otherwise the test's own keys and the device's ("displayResX", "displayResY",
//   "isCharging", "isPluggedIntoPower", "temperatureData"), finished after the test's delay. Touch handlers,
//   timers, alert actions and the battery notification do nothing once the test has ended.
class DATouchTestController : public DAInteractiveTestController {
public:
    // The end (see above); later calls do nothing.
    void endTestWithStatusCode(int64_t code);

    // What tests look at.
    const std::shared_ptr<MultiTouchHelper>& multiTouchHelper() const { return m_multiTouchHelper; }
    bool watchesBattery() const { return m_batteryObserver != nullptr; }

    // The main screen's width and height and the device's answers, as the result holds them.
    core::Dictionary deviceResultData() const;

protected:
    DATouchTestController(std::string backlightReason, std::string powerErrorLine, double finishDelay)
        : m_backlightReason(std::move(backlightReason)), m_powerErrorLine(std::move(powerErrorLine)),
          m_finishDelay(finishDelay)
    {
    }

    // Set-up: the helper of the device values, and battery monitoring when power is required.
    void setUpTouchTest(bool connectedToPowerRequired, double noInputTimeout);
    // Start: the assertion when none is held, then the no-input timer.
    void takeBacklightAssertion(double timeoutSeconds);
    void renewBacklightAssertion(double timeoutSeconds);
    void armNoInputTimer();
    // The end of start: observe the battery state and end with -2 when external power is not connected.
    void watchPower();
    void batteryStateChanged();

    // The no-input timer ran out: the alert.
    void noInputTimedOut();
    // CONTINUE on the alert, or the test's own time-out: the test ends with 1.
    virtual void timedOut() = 0;
    // The test's own keys of the result at a normal end.
    virtual core::Dictionary testResultData() const = 0;

    // The armed timer, the battery observer and monitoring, the backlight assertion.
    void cleanUp() override;

private:
    std::string m_backlightReason;
    std::string m_powerErrorLine;
    double m_finishDelay;
    double m_noInputTimeout = 0;
    std::shared_ptr<MultiTouchHelper> m_multiTouchHelper;
    std::shared_ptr<ui::Device> m_device;
    std::shared_ptr<core::NotificationCenter::Token> m_batteryObserver;
};

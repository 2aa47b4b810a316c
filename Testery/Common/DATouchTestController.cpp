/*
 * Carries a touch test from set-up to its end on top of the interactive base. Set-up keeps the
 * device only when power is required, and that kept device is the switch for the power rule:
 * without it watchPower, batteryStateChanged and the battery part of clean-up do nothing.
 * Time-outs and battery changes may both try to end the test, and the first code to arrive stands.
 * setUpTouchTest has to run before watchPower, which uses the helper made there.
 */
#include <Testery/Common/DATouchTestController.h>

#include <Core/DispatchQueue.h>
#include <UI/Screen.h>

void DATouchTestController::setUpTouchTest(bool connectedToPowerRequired, double noInputTimeout)
{
    m_noInputTimeout = noInputTimeout;
    m_multiTouchHelper = std::make_shared<MultiTouchHelper>();
    if (connectedToPowerRequired) {
        m_device = ui::Device::current();
        m_device->setBatteryMonitoringEnabled(true);
    }
}

void DATouchTestController::takeBacklightAssertion(double timeoutSeconds)
{
    DAInteractiveTestController::takeBacklightAssertion(m_backlightReason, timeoutSeconds);
}

void DATouchTestController::renewBacklightAssertion(double timeoutSeconds)
{
    DAInteractiveTestController::renewBacklightAssertion(m_backlightReason, timeoutSeconds);
}

void DATouchTestController::armNoInputTimer()
{
    armTimer(m_noInputTimeout, [this] { noInputTimedOut(); });
}

void DATouchTestController::watchPower()
{
    if (!m_device || hasEnded())
        return;
    auto step = guarded([this] { batteryStateChanged(); });
    // Observing starts before the present state is read, so a change that falls between the two is
    // not missed.
    m_batteryObserver = core::NotificationCenter::defaultCenter()->addObserver(
        ui::DeviceBatteryStateDidChangeNotification, nullptr, core::DispatchQueue::main(),
        [step](const core::Notification&) { step(); });
    auto connected = m_multiTouchHelper->isPowerConnected();
    // A null answer counts as not connected, so power that cannot be determined ends the test as
    // well.
    if (!(connected.isNumber() && connected.boolValue()))
        endTestWithStatusCode(-2);
}

void DATouchTestController::batteryStateChanged()
{
    if (hasEnded() || !m_device)
        return;
    auto state = m_device->batteryState();
    if (state == ui::DeviceBatteryStateUnplugged || state == ui::DeviceBatteryStateUnknown)
        endTestWithStatusCode(-2);
}

void DATouchTestController::noInputTimedOut()
{
    presentNoInputAlert(
        [this] {
            renewBacklightAssertion(m_noInputTimeout);
            armNoInputTimer();
        },
        [this] { timedOut(); });
}

void DATouchTestController::cleanUp()
{
    DAInteractiveTestController::cleanUp();
    if (m_device) {
        m_device->setBatteryMonitoringEnabled(false);
        if (m_batteryObserver) {
            core::NotificationCenter::defaultCenter()->removeObserver(m_batteryObserver);
            // Resetting the token makes watchesBattery false and keeps a second clean-up from
            // removing the observer again.
            m_batteryObserver.reset();
        }
    }
}

core::Dictionary DATouchTestController::deviceResultData() const
{
    auto bounds = ui::Screen::mainScreen()->bounds();
    // Before set-up there is no helper; as helpers keep no state, a fresh one answers just as
    // well.
    MultiTouchHelper fallback;
    const MultiTouchHelper& helper = m_multiTouchHelper ? *m_multiTouchHelper : fallback;
    return {
        {"displayResX", static_cast<double>(static_cast<float>(bounds.width()))},
        {"displayResY", static_cast<double>(static_cast<float>(bounds.height()))},
        {"isCharging", helper.isBatteryCharging()},
        {"isPluggedIntoPower", helper.isPowerConnected()},
        {"temperatureData", helper.temperatureData()},
    };
}

void DATouchTestController::endTestWithStatusCode(int64_t code)
{
    if (hasEnded())
        return;
    // The power failure returns before testResultData is asked, so no partial result is built.
    if (code == -2) {
        log().error("%s", m_powerErrorLine.c_str());
        DAInteractiveTestController::endTestWithStatusCode(code, {}, 0);
        return;
    }
    core::MutableDictionary data(testResultData());
    // The device's keys are set last and replace a test's own key of the same name.
    for (const auto& [key, value] : deviceResultData())
        data.set(key, value);
    DAInteractiveTestController::endTestWithStatusCode(code, data.build(), m_finishDelay);
}

/*
 * Counts the events one HID sensor delivers in a fixed window and turns the count into a status
 * code. The controller makes itself the shared monitor's delegate, adds to an atomic count for
 * each usable event, and reads that count once the window has closed.
 */
#include <Testery/Common/DAHIDSensorDataController.h>

#include <Core/DispatchQueue.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <cmath>

void DAHIDSensorDataController::start()
{
    // A count left by an earlier run would let a silent sensor pass.
    m_count = 0;
    prepareSensor();
    m_eventMonitor = DAHIDEventMonitor::sharedInstance();
    auto self = std::static_pointer_cast<DAHIDSensorDataController>(shared_from_this());
    m_eventMonitor->setDelegate(std::static_pointer_cast<DAHIDEventMonitorDelegate>(self));
    if (isCancelled()) {
        setFinished(true);
        return;
    }
    if (m_eventMonitor->startMonitoringWithHIDEvents({static_cast<int64_t>(m_sensor.entry)})
        && m_eventMonitor->serviceClientSetPropertyValue(core::Value(m_sensor.reportInterval), "ReportInterval",
                                                         m_sensor.entry)) {
        // The block holds the controller strongly, so it is still there when the window closes.
        core::DispatchQueue::main()->after(kCountingTime, [self] { self->finish(); });
        return;
    }
    result()->setStatusCode(2140);
    setFinished(true);
}

void DAHIDSensorDataController::handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event)
{
    if (isCancelled() || !event || event->type() != m_sensor.eventType)
        return;
    for (uint32_t field : m_sensor.fields) {
        // One NaN rejects the whole event: values 0.5 and NaN with skipsNaN set leave the count
        // unchanged.
        double value = event->floatValue(field);
        if (m_sensor.skipsNaN && std::isnan(value))
            return;
    }
    ++m_count;
}

void DAHIDSensorDataController::finish()
{
    if (!isCancelled()) {
        teardown();
        auto log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
        int32_t count = m_count.load();
        if (count < 1) {
            log.error(m_sensor.notFoundLine);
            result()->setStatusCode(900);
        } else {
            log.log(m_sensor.foundLine, count);
            result()->setStatusCode(0);
        }
    }
    setFinished(true);
}

void DAHIDSensorDataController::teardown()
{
    if (m_eventMonitor) {
        if (m_eventMonitor->currentlyMonitoring())
            m_eventMonitor->stopMonitoring();
        m_eventMonitor.reset();
    }
    // This runs on each teardown, even with the monitor already gone, so an override must bear
    // repeated calls.
    restoreSensor();
}

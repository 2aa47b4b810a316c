/*
 * Counts accelerometer events by giving the shared HID sensor check its settings: the service, the
 * report interval, the event type, the three value fields and the two result messages. Monitoring
 * and counting are left to the base class.
 */
#include <Testery/Diagnostic-4005/AccelerometerSensorDataController.h>

AccelerometerSensorDataController::AccelerometerSensorDataController()
    : DAHIDSensorDataController({DAHIDEventMonitor::kAccelerometer, 10000, hw::kHIDEventTypeAccelerometer,
                                 {hw::hidEventField(hw::kHIDEventTypeAccelerometer, 0), hw::hidEventField(hw::kHIDEventTypeAccelerometer, 1), hw::hidEventField(hw::kHIDEventTypeAccelerometer, 2)},
                                 true, "Accelerometer found. (%d)", "Accelerometer NOT found. (0)"})
{
}

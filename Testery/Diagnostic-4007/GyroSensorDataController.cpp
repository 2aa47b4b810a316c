/*
 * Sets up the common HID sensor check for the gyroscope: the gyro event type, its fields 0 to 2
 * and the two result messages.
 */
#include <Testery/Diagnostic-4007/GyroSensorDataController.h>

GyroSensorDataController::GyroSensorDataController()
    : DAHIDSensorDataController({DAHIDEventMonitor::kGyroscope, 10000, hw::kHIDEventTypeGyro,
                                 {hw::hidEventField(hw::kHIDEventTypeGyro, 0), hw::hidEventField(hw::kHIDEventTypeGyro, 1), hw::hidEventField(hw::kHIDEventTypeGyro, 2)},
                                 true, "Gyroscope found. (%d)", "Gyroscope NOT found. (0)"})
{
}

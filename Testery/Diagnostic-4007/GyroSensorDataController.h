// Testery/Diagnostic-4007/GyroSensorDataController.h
#pragma once
#include <Testery/Common/DAHIDSensorDataController.h>

// The gyroscope data check: counts the usable events of the sensor's HID service for 2 s at a report interval of
// 10000 microseconds (events with a NaN value are not counted); 0 with one or more, 900 with none, 2140 when
// monitoring cannot start.
class GyroSensorDataController : public DAHIDSensorDataController {
public:
    GyroSensorDataController();
    int32_t gyroDataCount() const { return dataCount(); }
};

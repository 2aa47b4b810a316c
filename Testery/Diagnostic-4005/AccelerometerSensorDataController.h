// Testery/Diagnostic-4005/AccelerometerSensorDataController.h
#pragma once
#include <Testery/Common/DAHIDSensorDataController.h>

// The accelerometer data check: counts the usable events of the sensor's HID service for 2 s at a report interval of
// 10000 microseconds (events with a NaN value are not counted); 0 with one or more, 900 with none, 2140 when
// monitoring cannot start.
class AccelerometerSensorDataController : public DAHIDSensorDataController {
public:
    AccelerometerSensorDataController();
    int32_t accelerometerDataCount() const { return dataCount(); }
};

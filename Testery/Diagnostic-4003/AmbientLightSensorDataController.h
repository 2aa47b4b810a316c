// Testery/Diagnostic-4003/AmbientLightSensorDataController.h
#pragma once
#include <Core/Value.h>
#include <Sensors/BrightnessSystemClient.h>
#include <Testery/Common/DAHIDSensorDataController.h>
#include <optional>

// The ambient light sensor data check: holds the display's brightness factor at 1.0 while it counts, for 2 s
// at a report interval of 100000 microseconds, the ambient light events whose five values are all numbers;
// 0 with one or more, 900 with none, 2140 when monitoring cannot start. Teardown puts the factor back when
// one was read.
class AmbientLightSensorDataController : public DAHIDSensorDataController {
public:
    AmbientLightSensorDataController();
    int32_t ALSDataCount() const { return dataCount(); }
    const std::optional<core::Value>& brightnessFactor() const { return m_brightnessFactor; }

protected:
    void prepareSensor() override;
    void restoreSensor() override;

private:
    std::shared_ptr<BrightnessSystemClient> m_brightnessSystemClient;
    std::optional<core::Value> m_brightnessFactor;
};

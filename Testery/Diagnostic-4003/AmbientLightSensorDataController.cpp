/*
 * Configures the shared HID sensor check for ambient light and supplies its two hooks around the
 * count. prepareSensor() saves the display's brightness factor and raises it to 1.0;
 * restoreSensor() writes the saved value back.
 */
#include <Testery/Diagnostic-4003/AmbientLightSensorDataController.h>

AmbientLightSensorDataController::AmbientLightSensorDataController()
    : DAHIDSensorDataController({DAHIDEventMonitor::kAmbientLight, 100000, hw::kHIDEventTypeAmbientLightSensor,
                                 {0xC0000, 0xC0001, 0xC0002, 0xC0003, 0xC0004}, true,
                                 "Ambient Light Sensor found. (%d)", "Ambient Light Sensor NOT found. (0)"})
{
}

void AmbientLightSensorDataController::prepareSensor()
{
    m_brightnessSystemClient = BrightnessSystemClient::create();
    // Read before the write below, or the value restored later would be 1.0.
    m_brightnessFactor = m_brightnessSystemClient->copyPropertyForKey(BrightnessSystemClient::kDisplayBrightnessFactorKey);
    m_brightnessSystemClient->setPropertyForKey(core::Value(1.0), BrightnessSystemClient::kDisplayBrightnessFactorKey);
}

void AmbientLightSensorDataController::restoreSensor()
{
    // Empty when nothing was prepared, no factor could be read or it was already restored, so
    // repeated calls do nothing.
    if (!m_brightnessSystemClient || !m_brightnessFactor)
        return;
    m_brightnessSystemClient->setPropertyForKey(*m_brightnessFactor, BrightnessSystemClient::kDisplayBrightnessFactorKey);
    m_brightnessSystemClient.reset();
    m_brightnessFactor.reset();
}

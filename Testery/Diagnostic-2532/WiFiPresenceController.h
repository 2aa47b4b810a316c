// Testery/Diagnostic-2532/WiFiPresenceController.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticController.h>
#include <cstdint>

// The device count when the Wi-Fi manager cannot give one.
inline constexpr int64_t DAWiFiDeviceCountUnknown = -1;

// The Wi-Fi presence check: 0 when the Wi-Fi manager lists at least one Wi-Fi device, 900 when it lists none,
// -901 when it cannot be asked (its library or one of its two functions is missing, or no client is made).
class WiFiPresenceController : public VKDiagnosticController {
public:
    void start() override;
    void teardown() override {}
    core::Value checkPresence();
    core::Value wifiDeviceCount();
};

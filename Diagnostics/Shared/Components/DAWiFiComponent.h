// Diagnostics/Shared/Components/DAWiFiComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>
#include <cstdint>

// The Wi-Fi radio: present when the Wi-Fi manager lists a device (0); 900 without one, -901 when no Wi-Fi
// manager client can be made. Its profile adds "wifiAddress".
class DAWiFiComponent : public DAComponent {
public:
    std::optional<std::string> type() const override;
    int64_t wifiDeviceCount();   // -1 when the Wi-Fi manager client cannot be created
    std::optional<core::MutableDictionary> profile() override;
    core::Value wifiAddress() const;
    core::Value checkPresence() override;
    std::optional<std::string> serialNumber() const override;
};

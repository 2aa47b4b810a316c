// Diagnostics/Shared/Components/DADisplayComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>

// The display: present (0) when the registry has the display pipe or an "lcd" or "edp" entry, else 900. Its
// profile adds "isZoomed" and the panel's serial number.
class DADisplayComponent : public DAComponent {
public:
    std::optional<std::string> type() const override;
    core::Value checkPresence() override;
    // Whether the display runs zoomed: the main framebuffer's last canvas size is the zoomed geometry.
    bool zoomed() const;
    std::optional<core::MutableDictionary> profile() override;
    std::optional<std::string> serialNumber() const override;   // the panel's serial number as ASCII text
};

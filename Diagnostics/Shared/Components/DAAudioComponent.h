// Diagnostics/Shared/Components/DAAudioComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>

// Audio: the codec (identifier "Codec" or none) and the haptic engine (identifier "HapticEngine").
// Codec: 0, 2001 (its ping failed) or 2002 (no codec service). Haptic engine: 0, 900 (neither actuator nor
// amplifier), 2003 (only the second amplifier) or 2004 (only the first).
class DAAudioComponent : public DAComponent {
public:
    using DAComponent::DAComponent;

    std::optional<std::string> type() const override;
    core::Value checkPresence() override;
    core::Value checkAudioSystemPresence();
    core::Value checkHapticEnginePresence();
};

// Diagnostics/Shared/DAAccelerometerComponent.h
#pragma once
#include <Diagnostics/Shared/DARegistryNameComponent.h>

// Present when the service plane has an entry of the name "accelerometer" or else "accel".
class DAAccelerometerComponent : public DARegistryNameComponent {
public:
    DAAccelerometerComponent();
    std::optional<std::string> type() const override;
};

// Diagnostics/Shared/Components/DAAccelerometerComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DARegistryNameComponent.h>

// Present when the service plane has an entry of the name "accelerometer" or else "accel".
class DAAccelerometerComponent : public DARegistryNameComponent {
public:
    DAAccelerometerComponent();
    std::optional<std::string> type() const override;
};

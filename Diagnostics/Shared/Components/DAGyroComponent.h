// Diagnostics/Shared/Components/DAGyroComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DARegistryNameComponent.h>

// Present when the service plane has an entry of the name "gyro".
class DAGyroComponent : public DARegistryNameComponent {
public:
    DAGyroComponent();
    std::optional<std::string> type() const override;
};

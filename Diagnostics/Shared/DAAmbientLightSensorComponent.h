// Diagnostics/Shared/DAAmbientLightSensorComponent.h
#pragma once
#include <Diagnostics/Shared/DARegistryNameComponent.h>

// Present when the service plane has an entry of the name "als".
class DAAmbientLightSensorComponent : public DARegistryNameComponent {
public:
    DAAmbientLightSensorComponent();
    std::optional<std::string> type() const override;
};

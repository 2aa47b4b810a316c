// Diagnostics/Shared/Components/DAAmbientLightSensorComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DARegistryNameComponent.h>

// Present when the service plane has an entry of the name "als".
class DAAmbientLightSensorComponent : public DARegistryNameComponent {
public:
    DAAmbientLightSensorComponent();
    std::optional<std::string> type() const override;
};

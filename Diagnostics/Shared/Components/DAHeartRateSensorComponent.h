// Diagnostics/Shared/Components/DAHeartRateSensorComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DARegistryNameComponent.h>

// Present when the service plane has an entry of the name "lumar".
class DAHeartRateSensorComponent : public DARegistryNameComponent {
public:
    DAHeartRateSensorComponent();
    std::optional<std::string> type() const override;
};

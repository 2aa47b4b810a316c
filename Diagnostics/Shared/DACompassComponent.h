// Diagnostics/Shared/DACompassComponent.h
#pragma once
#include <Diagnostics/Shared/DARegistryNameComponent.h>

// Present when the service plane has an entry of the name "compass".
class DACompassComponent : public DARegistryNameComponent {
public:
    DACompassComponent();
    std::optional<std::string> type() const override;
};

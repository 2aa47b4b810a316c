// Diagnostics/Shared/Components/DACompassComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DARegistryNameComponent.h>

// Present when the service plane has an entry of the name "compass".
class DACompassComponent : public DARegistryNameComponent {
public:
    DACompassComponent();
    std::optional<std::string> type() const override;
};

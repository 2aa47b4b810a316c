// Diagnostics/Shared/Components/DARotackComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DARegistryNameComponent.h>

// Present when the service plane has an entry of the name "kiro".
class DARotackComponent : public DARegistryNameComponent {
public:
    DARotackComponent();
    std::optional<std::string> type() const override;
};

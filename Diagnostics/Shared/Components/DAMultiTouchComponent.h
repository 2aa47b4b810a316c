// Diagnostics/Shared/Components/DAMultiTouchComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>

// The touch controller: present (0) when its reset count can be read, otherwise 2020. Its profile adds
// "multitouchResetCount".
class DAMultiTouchComponent : public DAComponent {
public:
    std::optional<std::string> type() const override;
    // The registry's "ResetCount" of the controller's service, or the null value.
    core::Value resetCount();
    core::Value checkPresence() override;
    std::optional<core::MutableDictionary> profile() override;
};

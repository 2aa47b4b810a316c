// Diagnostics/Shared/Components/DAStorageComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>

// The watch's storage: always present; its profile adds the data capacity and the space still available,
// in bytes, as decimal texts (or the null value).
class DAStorageComponent : public DAComponent {
public:
    std::optional<std::string> type() const override;
    bool isPresent() override { return true; }
    std::optional<core::MutableDictionary> profile() override;
    core::Value dataCapacity() const;
    core::Value dataAvailable() const;
};

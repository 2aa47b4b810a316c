// Diagnostics/Shared/Components/DAMLBComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>

// The main logic board: present when its serial number is valid (a text of at least four characters).
class DAMLBComponent : public DAComponent {
public:
    std::optional<std::string> type() const override;
    bool isPresent() override;
    std::optional<std::string> serialNumber() const override;
};

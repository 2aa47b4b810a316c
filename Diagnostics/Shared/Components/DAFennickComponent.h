// Diagnostics/Shared/Components/DAFennickComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>

// The payment controller: present when the registry has its control service; its serial number is the
// embedded secure element's, through the near-field library bound at run time.
class DAFennickComponent : public DAComponent {
public:
    std::optional<std::string> type() const override;
    bool isPresent() override;
    std::optional<std::string> serialNumber() const override;

private:
    bool controlServicePresent() const;
};

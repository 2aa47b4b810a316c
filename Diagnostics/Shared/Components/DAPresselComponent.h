// Diagnostics/Shared/Components/DAPresselComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>

// The force-sensing layer of the touch screen: present when the multitouch device senses force. Its profile
// adds "Errors", the touch controller's critical errors, when there are any.
class DAPresselComponent : public DAComponent {
public:
    std::optional<std::string> type() const override;
    bool isPresent() override;
    std::optional<core::MutableDictionary> profile() override;
};

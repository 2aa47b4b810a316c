// Diagnostics/Shared/Components/DAButtonComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// A hardware button: present when its registry name ("Rotack" and "Home" are "menu", "Side" is "help" ...) is
// in the watch's button list. The list is read from the registry once it reads well and kept; a failed read
// is tried again on the next call.
class DAButtonComponent : public DAComponent {
public:
    using DAComponent::DAComponent;

    std::optional<std::string> type() const override;
    bool isPresent() override;
    // The names of the zero-terminated runs of bytes, in order; bytes after the last zero are ignored, and a
    // name that is not UTF-8 text is skipped.
    static std::vector<std::string> parseStringToArray(const uint8_t* bytes, size_t length);
    std::optional<std::vector<std::string>> buttonsDetected();
    void setButtonsDetected(std::optional<std::vector<std::string>> buttons);
    // The registry's button name of an identifier, or none for an identifier without one.
    static std::optional<std::string> buttonNameForIdentifier(const std::optional<std::string>& identifier);

private:
    std::mutex m_mutex;
    std::optional<std::vector<std::string>> m_buttons;
};

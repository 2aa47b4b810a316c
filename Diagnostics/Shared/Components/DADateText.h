// Diagnostics/Shared/Components/DADateText.h
#pragma once
#include <Core/Date.h>
#include <optional>
#include <string>

// Dates as the profile and the suite's results show them: the support library's date text of type 0.
class DADateText {
public:
    // None for a date that has no text (not finite, or outside the years 0 to 9999).
    static std::optional<std::string> typeZero(core::Date date);
    static std::optional<std::string> typeZero(const std::optional<core::Date>& date);
};

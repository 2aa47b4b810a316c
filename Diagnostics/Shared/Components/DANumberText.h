// Diagnostics/Shared/Components/DANumberText.h
#pragma once
#include <Core/Value.h>
#include <optional>
#include <string>

// Decimal texts of numbers as the profile carries them: integers as they are, reals with as many digits as
// their precision holds and no trailing zeros ("9360.5", "51840", "-1").
class DANumberText {
public:
    // The text of a number value (a boolean gives "0" or "1"); absent for any other kind.
    static std::optional<std::string> decimalText(const core::Value& number);
    static std::string decimalText(double value);   // double precision
    static std::string decimalText(float value);    // single precision
};

// platform/Vexbase/VBColor.h
#pragma once
#include <Core/Error.h>
#include <UI/Color.h>
#include <optional>
#include <string_view>

// Hexadecimal colour text ("#RGB", "#RRGGBB" or "#RRGGBBAA", the "#" optional) to a colour; nothing and an
// error of kVBColorErrorDomain (code 1) for any other text. Kept in the header so that only code that uses
// colours links the UI toolkit.
inline constexpr const char* kVBColorErrorDomain = "VBColorErrorDomain";

inline std::optional<ui::Color> colorWithHexValue(std::string_view hexValue, core::ErrorPtr* error)
{
    auto color = ui::Color::fromHex(hexValue);
    if (!color && error)
        *error = core::Error::create(kVBColorErrorDomain, 1, "not a hexadecimal colour");
    return color;
}

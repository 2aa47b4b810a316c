/*
 * Converts colours to and from hex text: parsing maps digits to components in 0..1, and formatting
 * rounds each component back to a byte, so "#f80" comes back as "#FF8800FF".
 */
#include <UI/Color.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}

std::optional<Color> Color::fromHex(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    int digits[8];
    // Checked before the loop, so no more than eight digits reach the array.
    if (text.size() != 3 && text.size() != 6 && text.size() != 8)
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        digits[i] = hexDigit(text[i]);
        if (digits[i] < 0)
            return std::nullopt;
    }
    // Multiplying by 17 doubles a digit: 8 becomes 136, which is 0x88.
    if (text.size() == 3)
        return Color(digits[0] * 17 / 255.0, digits[1] * 17 / 255.0, digits[2] * 17 / 255.0, 1);
    auto byte = [&](int i) { return (digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0; };
    return Color(byte(0), byte(1), byte(2), text.size() == 8 ? byte(3) : 1.0);
}

std::string Color::hex() const
{
    // Clamping keeps an out-of-range component within two hex digits: 1.2 prints as FF.
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
    return buf;
}

}

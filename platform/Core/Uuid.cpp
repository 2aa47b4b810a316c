/*
 * Makes random version 4 UUIDs as text and checks the shape of such text. The check covers length,
 * dashes and hexadecimal digits, not the version or variant bits that generate sets.
 */
#include <Core/Uuid.h>

#include <cstdint>
#include <random>

namespace core {

std::string Uuid::generate()
{
    std::random_device device;
    uint8_t bytes[16];
    // Four 32-bit draws fill the 16 bytes, lowest byte first.
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        uint32_t r = device();
        for (size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    // Keeps the low four random bits: 0xA7 becomes 0x47.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);   // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);   // variant 10xx
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < sizeof bytes; ++i) {
        // Dashes before these bytes land at text positions 8, 13, 18 and 23, where isValidText
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

bool Uuid::isValidText(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-'
                 : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

}

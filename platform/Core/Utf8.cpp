/*
 * Detects and mends malformed UTF-8. repair tests the text first and rebuilds it only when that
 * test fails, so valid text is neither copied nor touched. The test tries the cheap ASCII scan
 * before the full check in Json, which also decides where each sequence ends.
 */
#include <Core/Utf8.h>

#include <Core/Json.h>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace core {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}

bool Utf8::isAscii(std::string_view text)
{
    // Eight bytes at a time: this runs over every line of a long log.
    const char* p = text.data();
    size_t n = text.size();
    uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        // Only the top bit of each byte matters, so the bytes can be merged in any order and
        // tested once at the end.
        high |= word;
    }
    for (; n > 0; ++p, --n)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}

bool Utf8::isValid(std::string_view text) { return isAscii(text) || Json::isValidUtf8(text); }

bool Utf8::repair(std::string& text)
{
    if (isValid(text))
        return false;
    text = repaired(text);
    return true;
}

std::string Utf8::repaired(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        size_t n = Json::utf8SequenceLength(text.substr(i));
        if (n == 0) {
            out += kReplacement;
            // Stepping one byte, not a whole sequence, lets a good character right after a bad
            // byte survive.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}

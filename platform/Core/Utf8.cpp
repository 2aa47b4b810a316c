#include <Core/Utf8.h>

#include <Core/Json.h>
#include <algorithm>

namespace core {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}

bool Utf8::repair(std::string& text)
{
    if (isAscii(text) || Json::isValidUtf8(text))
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
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}

/*
 * Turns bytes into padded base64 text and back. Encoding takes three bytes at a time as one 24-bit
 * number and cuts it into four 6-bit alphabet indexes; decoding reverses this through a table
 * built from the same alphabet at compile time. Decoding is strict: anything that encoding would
 * not produce gives an empty optional.
 */
#include <Core/Base64.h>

#include <array>
#include <vector>

namespace core {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeReverse()
{
    // Every byte value has an entry, so any input character can index the table; -1 marks those
    // outside the alphabet, '=' among them.
    std::array<int8_t, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kReverse = makeReverse();
}

void Base64::encodeAppend(const uint8_t* bytes, size_t size, std::string& out)
{
    // Each started group of three bytes costs four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve(out.size() + (size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    size_t rest = size - i;
    if (rest == 1) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
}

std::string Base64::encode(const uint8_t* bytes, size_t size)
{
    std::string out;
    encodeAppend(bytes, size, out);
    return out;
}

std::optional<Data> Base64::decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Only the last two characters count as padding. An '=' anywhere else is looked up like other
    // characters, gives -1 and is refused, as in "Zm=v".
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        uint32_t n = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int v;
            if (last && j >= 4 - padding) {
                v = 0;   // a padding position
            } else {
                v = kReverse[static_cast<uint8_t>(c)];
                if (v < 0)
                    return std::nullopt;
            }
            n = (n << 6) | static_cast<uint32_t>(v);
        }
        // The first byte is there even with two padding characters; each padding character takes
        // one byte off the end.
        out.push_back(static_cast<uint8_t>(n >> 16));
        if (!(last && padding == 2))
            out.push_back(static_cast<uint8_t>(n >> 8));
        if (!(last && padding >= 1))
            out.push_back(static_cast<uint8_t>(n));
        // Bits beyond the last byte must be zero, otherwise two texts would give the same bytes.
        if (last && ((padding == 1 && (n & 0xff)) || (padding == 2 && (n & 0xffff))))
            return std::nullopt;
    }
    return Data(std::move(out));
}

}

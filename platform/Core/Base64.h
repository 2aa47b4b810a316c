// platform/Core/Base64.h
#pragma once
#include <Core/Value.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Standard base64 (alphabet with '+' and '/', '=' padding), as JSON carries binary data.
class Base64 {
public:
    static std::string encode(const uint8_t* bytes, size_t size);
    static std::string encode(const Data& data) { return encode(data.bytes(), data.size()); }
    static void encodeAppend(const uint8_t* bytes, size_t size, std::string& out);
    // The bytes, or absent when the text is not canonical padded base64 (no blanks, no stray characters).
    static std::optional<Data> decode(std::string_view text);
};

}

// platform/Core/Wire.h
#pragma once
#include <Core/Error.h>
#include <Core/Json.h>
#include <Core/Value.h>
#include <string>
#include <vector>

namespace core {

// The binary encoding of Values between processes: every kind round-trips exactly (integer vs real, data,
// dates, nulls, key order). Decoding takes untrusted bytes: bounded by DecodeLimits, errors of domain "core.wire".
//
// One value is one tag byte followed by its body:
//   0x00 null          (no body)
//   0x01 false         (no body)
//   0x02 true          (no body)
//   0x03 integer       zigzag varint (small magnitudes take one byte)
//   0x04 real          8 bytes, IEEE 754 double, little-endian
//   0x05 string        varint byte count, then that many bytes of UTF-8
//   0x06 data          varint byte count, then the bytes
//   0x07 date          8 bytes, little-endian double: seconds since 1970-01-01 00:00:00 UTC
//   0x08 array         varint element count, then each element
//   0x09 dictionary    varint entry count, then per entry: varint key byte count, the key's UTF-8 bytes, the value
// A varint is unsigned LEB128: seven bits per byte, low bits first, the high bit set on every byte but the last;
// at most ten bytes. Dictionary entries keep their order. The encoding of a value is exactly its bytes: the
// decoder refuses bytes after the value, unknown tags, lengths beyond the remaining bytes, text that is not UTF-8,
// a key repeated within one dictionary, a date that is not finite or outside the years 0 to 9999, input over
// `maxBytes` and nesting of arrays and dictionaries over `maxDepth`. Memory grows with the values actually read,
// never with a declared count.
class Wire {
public:
    static std::vector<uint8_t> encode(const Value& value);
    static void encodeAppend(const Value& value, std::vector<uint8_t>& out);
    static Value decode(const uint8_t* bytes, size_t size, ErrorPtr* error, DecodeLimits limits = {});
    static Value decode(const std::vector<uint8_t>& bytes, ErrorPtr* error, DecodeLimits limits = {})
    {
        return decode(bytes.data(), bytes.size(), error, limits);
    }

    static constexpr const char* kErrorDomain = "core.wire";
    enum ErrorCode : int64_t {
        Truncated = 1,       // the bytes end inside a value
        UnknownTag = 2,
        TrailingBytes = 3,   // bytes after the value
        InvalidText = 4,     // a string or key that is not UTF-8
        DuplicateKey = 5,
        BadVarint = 6,       // longer than ten bytes or beyond 64 bits
        TooLarge = 7,
        TooDeep = 8,
        DateOutOfRange = 9,  // not finite, or outside the years 0 to 9999
    };
};

}

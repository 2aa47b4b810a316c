// platform/Core/Json.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <string>
#include <string_view>

namespace core {

// Limits every decoder of untrusted bytes applies.
struct DecodeLimits {
    size_t maxBytes = 64u << 20;   // input size
    size_t maxDepth = 64;          // nesting of arrays and dictionaries
};

// JSON text <-> Value. Integers stay integers and reals stay reals. JSON has no data or date: writing
// gives data as base64 text and dates as ISO 8601 text (reading gives those back as strings).
//
// Reading: a whole number that fits a signed 64-bit integer is an Integer; a larger whole number (beyond
// the signed range) and every number with a fraction or exponent is a Real. A number beyond the range of a
// real, text that is not UTF-8, bytes after the value, input over `maxBytes` and nesting over `maxDepth` are
// errors. A key repeated in one object is an error naming the key (DuplicateKey).
//
// Writing: NaN and infinities have no JSON form and are written as null, as is a date that is not
// representable; a real with a whole value keeps a fraction (1.0), so it reads back as a Real. Bytes of a
// string that are not UTF-8 are written as U+FFFD.
class Json {
public:
    struct WriteOptions {
        bool pretty = false;     // two-space indentation
        bool sortKeys = false;   // otherwise keys keep the dictionary's order
    };
    // The value, or an error of domain "core.json" naming what is wrong and where.
    static Value parse(std::string_view text, ErrorPtr* error, DecodeLimits limits = {});
    static std::string write(const Value& value, WriteOptions options);
    static std::string write(const Value& value) { return write(value, WriteOptions{}); }

    // Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
    static bool isValidUtf8(std::string_view text);
    // Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when there is none.
    static size_t utf8SequenceLength(std::string_view text);

    static constexpr const char* kErrorDomain = "core.json";
    enum ErrorCode : int64_t { SyntaxError = 1, TooLarge = 2, TooDeep = 3, DuplicateKey = 4 };
};

}

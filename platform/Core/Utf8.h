// platform/Core/Utf8.h
#pragma once
#include <string>
#include <string_view>

namespace core {

// Making text from files and other processes valid UTF-8, so that it can be put in a value that goes on the wire.
class Utf8 {
public:
    // Each byte that does not start a well-formed sequence (a stray continuation byte, a Latin-1 0xE9, an
    // overlong form, a surrogate, anything past U+10FFFF, a sequence cut short) becomes U+FFFD. Valid text is
    // left as it is. Answers whether anything was replaced.
    static bool repair(std::string& text);
    static std::string repaired(std::string_view text);
    // Whether repair would leave the text as it is; isAscii is the quick test that answers most of them.
    static bool isValid(std::string_view text);
    static bool isAscii(std::string_view text);
};

}

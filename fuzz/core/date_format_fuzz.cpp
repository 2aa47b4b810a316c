// A date pattern and a date text from outside: the first byte splits the input into the two.
#include <Core/DateFormat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The remainder keeps the split within the bytes after the first. With 5 bytes of input and a
    // first byte of 7 the split is 2: two bytes of pattern, two of text.
    size_t split = data[0] % size;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    split = split > rest.size() ? rest.size() : split;
    std::string_view pattern = rest.substr(0, split);
    std::string_view text = rest.substr(split);
    for (auto f : {core::DateFormat(pattern), core::DateFormat::withOffset(pattern, -9000)}) {
        if (auto parsed = f.parse(text)) {
            auto again = f.format(*parsed);
            (void)again;
        }
        double seconds = 0;
        // The text's first eight bytes are taken as the raw bits of a double, so format also meets
        // NaN, infinities and huge dates. Shorter text formats second 0.
        if (text.size() >= sizeof seconds)
            std::memcpy(&seconds, text.data(), sizeof seconds);
        auto formatted = f.format(core::Date::fromTimeIntervalSince1970(seconds));
        (void)formatted;
    }
    auto iso = core::DateFormat::parseISO8601(text);
    (void)iso;
    return 0;
}

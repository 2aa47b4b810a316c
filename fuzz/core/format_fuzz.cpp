// A format string from outside (a string table entry) against a fixed set of arguments of every kind.
#include <Core/Error.h>
#include <Core/Format.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto error = core::Error::create("fuzz", 1, "text");
    static const core::Value dict = core::Dictionary{{"k", 1}};
    std::string_view format(reinterpret_cast<const char*>(data), size);
    std::string out = core::format(format, 42, -1, uint64_t(7), 3.5, "text", std::string("owned"), 'c', error,
                                   dict, core::Value(2.5), static_cast<const char*>(nullptr), true,
                                   core::Date::fromTimeIntervalSince1970(0), static_cast<const void*>(data));
    (void)out;
    return 0;
}

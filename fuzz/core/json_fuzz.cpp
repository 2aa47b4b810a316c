/*
 * Parses any bytes as JSON and, for what is accepted, checks compact and pretty output alike: the
 * written text must parse again and write back identically.
 */
#include <Core/Json.h>
#include <cstdlib>

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ErrorPtr error;
    Value v = Json::parse(text, &error, {.maxBytes = 1 << 20, .maxDepth = 32});
    if (error)
        return 0;
    for (bool pretty : {false, true}) {
        std::string written = Json::write(v, {.pretty = pretty, .sortKeys = false});
        // The limit is larger than for the input because indentation and escapes can lengthen the
        // text.
        Value again = Json::parse(written, &error, {.maxBytes = 8 << 20, .maxDepth = 32});
        if (error || Json::write(again, {.pretty = pretty, .sortKeys = false}) != written)
            std::abort();
    }
    return 0;
}

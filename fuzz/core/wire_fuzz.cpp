#include <Core/Wire.h>
#include <cstdlib>

using namespace core;

// The target runs under a memory limit that stands for the decoder's own peak (see its .options file): keep the
// address sanitizer's store of freed blocks small, or the freed memory of earlier inputs counts against it.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ErrorPtr error;
    Value v = Wire::decode(data, size, &error, {.maxBytes = 1 << 20, .maxDepth = 32});
    if (error)
        return 0;
    // What decodes encodes again to no more bytes than it came in (only longer varints can differ), and
    // those bytes decode to the very same encoding.
    std::vector<uint8_t> encoded = Wire::encode(v);
    if (encoded.size() > size)
        std::abort();
    Value again = Wire::decode(encoded, &error);
    if (error || Wire::encode(again) != encoded)
        std::abort();
    return 0;
}

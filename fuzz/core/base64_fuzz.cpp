#include <Core/Base64.h>
#include <cstdlib>

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto bytes = Base64::decode(text);
    // Only canonical text decodes, so it is exactly what encoding its bytes gives.
    if (bytes && Base64::encode(*bytes) != text)
        std::abort();
    return 0;
}

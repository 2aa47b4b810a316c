// Wearer scripts are files the user names: any bytes give a script or a one-line error.
#include <sim/watchd/WearerScriptReader.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    auto script = watchd::WearerScriptReader::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!script && (error.empty() || error.find('\n') != std::string::npos))
        std::abort();
    return 0;
}

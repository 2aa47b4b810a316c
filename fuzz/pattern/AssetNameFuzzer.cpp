// An asset name is the host's text; the file name made from it stays one plain name inside the run's folder:
// the identifier, then at most a dot and 1 to 10 letters or digits.
#include <Testery/Diagnostic-3906/DisplayPatternImageFiles.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string identifier = "6F1B1E0A-2C3D-4E5F-8A9B-0C1D2E3F4A5B";
    const std::string file = DisplayPatternImageFiles::fileNameForAsset(name, identifier);
    if (file.compare(0, identifier.size(), identifier) != 0)
        __builtin_trap();
    const std::string rest = file.substr(identifier.size());
    if (rest.empty())
        return 0;
    if (rest[0] != '.' || rest.size() < 2 || rest.size() > 1 + DisplayPatternImageFiles::kMaxExtensionLength)
        __builtin_trap();
    for (char c : rest.substr(1))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            __builtin_trap();
    return 0;
}

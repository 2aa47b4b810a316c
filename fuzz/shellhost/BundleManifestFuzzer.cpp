// A bundle manifest is a file in a folder the shell reads: any bytes give a manifest whose library stays in
// the folder and whose entry is a plain name, or an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sim/shellhost/BundleManifest.h>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ErrorPtr error;
    auto manifest = BundleManifest::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (manifest && (manifest->library.find('/') != std::string::npos || manifest->library[0] == '.' ||
                     manifest->entry.empty()))
        std::abort();
    return 0;
}

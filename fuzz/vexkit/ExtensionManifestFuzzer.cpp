// An extension's manifest: whatever its bytes, it gives the extension's attributes only when they are exactly
// the manifest's own (its file name's identifier, that plain executable beside it), else nothing.
#include <Vexkit/VKDiagnosticAttributes.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A private folder with an executable Diagnostic-7, made once; the manifest is rewritten for each input.
const std::string& folder()
{
    static const std::string* path = [] {
        auto* made = new std::string((std::filesystem::temp_directory_path() / "vexkit-manifest-fuzz-XXXXXX").string());
        if (!::mkdtemp(made->data()))
            std::abort();
        std::ofstream(*made + "/Diagnostic-7") << "#!/bin/sh\n";
        std::filesystem::permissions(*made + "/Diagnostic-7", std::filesystem::perms::owner_all);
        return made;   // kept to the end, when it is removed
    }();
    static const bool cleanup = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(*path, ignored);
    }) == 0;
    (void)cleanup;
    return *path;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& dir = folder();
    {
        std::ofstream out(dir + "/Diagnostic-7.manifest.json", std::ios_base::binary | std::ios_base::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    core::ErrorPtr error;
    auto attributes = VKDiagnosticAttributes::fromManifest(dir, "Diagnostic-7.manifest.json", &error);
    if (attributes && (attributes->identifier() != 7 || attributes->executablePath() != dir + "/Diagnostic-7"))
        std::abort();
    if (!attributes && !error)
        std::abort();   // a refusal always says why
    auto installed = VKDiagnosticAttributes::forIdentifier(dir, 7);
    if (static_cast<bool>(installed) != static_cast<bool>(attributes))
        std::abort();
    return 0;
}

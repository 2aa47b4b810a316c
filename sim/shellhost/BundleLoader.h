// sim/shellhost/BundleLoader.h
#pragma once
#include <Core/Error.h>
#include <Merrow/MRLSShellBundle.h>
#include <memory>
#include <sim/shellhost/BundleManifest.h>
#include <string>
#include <vector>

// A bundle the shell loaded: its manifest, the library handle (kept open for the life of the process) and what
// its entry function offered.
struct LoadedBundle {
    std::string folder;
    BundleManifest manifest;
    MRLSShellBundlePrincipal principal;
};

// Loads the shell's bundles: every folder "<name>.bundle" of the bundles folder, in name order. A bundle whose
// manifest, library or entry is wrong is left out with an error; the others still load.
class BundleLoader {
public:
    static std::optional<LoadedBundle> load(const std::string& folder, core::ErrorPtr* error);
    static std::vector<LoadedBundle> loadAll(const std::string& bundlesFolder, std::vector<core::ErrorPtr>* errors);
    // The folder of the build's bundles: ORRIN_BUNDLES_DIR, else <ORRIN_BUILD_DIR>/bundles, else "bundles" beside
    // the executable's folder.
    static std::string defaultBundlesFolder();
};

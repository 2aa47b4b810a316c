/*
 * Turns bundle folders into loaded libraries with what their entry functions offer. For each
 * folder, load reads the manifest, checks the library file, opens it, calls the entry and confirms
 * that it offered what the manifest's kind promises. A failure at one step ends that bundle only,
 * and loadAll collects the errors and goes on.
 */
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sim/shellhost/BundleLoader.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Code 2 marks a loading failure; the manifest reader uses code 1 in the same domain.
bool fail(core::ErrorPtr* error, const std::string& message)
{
    if (error)
        *error = core::Error::create("orrin.shellhost", 2, message);
    return false;
}
}

std::optional<LoadedBundle> BundleLoader::load(const std::string& folder, core::ErrorPtr* error)
{
    auto manifest = BundleManifest::load(folder, error);
    if (!manifest)
        return std::nullopt;
    // The manifest check allows no slash in the library name, so this path stays directly inside
    // the folder.
    std::string path = folder + "/" + manifest->library;
    // The library must be a regular file of ours (or root's), not writable by others.
    struct stat info {};
    // lstat judges a symbolic link itself and not its target, so a link fails the regular file
    // test. Mode 0644 passes, 0666 does not.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IWOTH) ||
        (info.st_uid != ::getuid() && info.st_uid != 0)) {
        fail(error, path + ": not a regular library file owned by this user");
        return std::nullopt;
    }
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps a
    // bundle's symbols from the others, so two bundles may use the same entry name.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        fail(error, path + ": " + (why ? why : "cannot be loaded"));
        return std::nullopt;
    }
    // The cast checks nothing: the named function must really have the MRLSShellBundleEntry
    // signature.
    auto entry = reinterpret_cast<MRLSShellBundleEntry>(::dlsym(handle, manifest->entry.c_str()));
    if (!entry) {
        fail(error, path + ": no entry function " + manifest->entry);
        ::dlclose(handle);
        return std::nullopt;
    }
    LoadedBundle bundle{folder, *manifest, {}};
    entry(MRLSShellBundleContext{folder}, bundle.principal);
    // Only the offer that matches the kind counts: a glance bundle that fills in just
    // alertProvider is refused.
    bool offersItsKind = manifest->kind == BundleManifest::Kind::Glance ? bool(bundle.principal.makeGlanceController)
                                                                        : bool(bundle.principal.alertProvider);
    if (!offersItsKind) {
        fail(error, path + ": the entry offered no " + BundleManifest::kindName(manifest->kind));
        return std::nullopt;
    }
    return bundle;
}

std::vector<LoadedBundle> BundleLoader::loadAll(const std::string& bundlesFolder, std::vector<core::ErrorPtr>* errors)
{
    std::vector<std::string> folders;
    std::error_code ec;
    // With the error code overload, a missing folder gives an empty list and adds nothing to
    // errors.
    for (const auto& entry : std::filesystem::directory_iterator(bundlesFolder, ec)) {
        if (entry.is_directory(ec) && entry.path().extension() == ".bundle")
            folders.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting gives the same load order on each run.
    std::sort(folders.begin(), folders.end());
    std::vector<LoadedBundle> bundles;
    for (const auto& folder : folders) {
        core::ErrorPtr error;
        if (auto bundle = load(folder, &error))
            bundles.push_back(std::move(*bundle));
        else if (errors && error)
            errors->push_back(error);
    }
    return bundles;
}

std::string BundleLoader::defaultBundlesFolder()
{
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("ORRIN_BUNDLES_DIR"); dir && *dir)
        return dir;
    if (const char* build = std::getenv("ORRIN_BUILD_DIR"); build && *build)
        return std::string(build) + "/bundles";
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Goes two levels up from the executable: /out/bin/shellhost gives /out/bundles.
    return ec ? std::string("bundles") : (self.parent_path().parent_path() / "bundles").string();
}

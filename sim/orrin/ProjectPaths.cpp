/*
 * Works out where the programs, the source tree and the extensions lie, and turns a name or path
 * given by the user into an absolute file path. Device profiles and scenarios share one lookup and
 * differ in the folder, the optional name prefix and the wording of the error. The file checks and
 * the folder listing take an error code, so a missing folder counts as holding nothing instead of
 * throwing.
 */
#include <sim/orrin/ProjectPaths.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#ifndef ORRIN_DEFAULT_SOURCE_DIR
// Stands in when the build defines no source folder; it is relative to the working directory.
#define ORRIN_DEFAULT_SOURCE_DIR "."
#endif
#ifndef ORRIN_DEFAULT_EXTENSIONS_DIR
#define ORRIN_DEFAULT_EXTENSIONS_DIR "extensions"
#endif

namespace fs = std::filesystem;

namespace orrin {

namespace {

std::string environment(const char* name)
{
    const char* v = std::getenv(name);
    // An unset variable becomes an empty string, so the caller treats unset and empty alike and
    // falls back to its default.
    return v ? std::string(v) : std::string();
}

std::string ownDirectory()
{
    std::error_code ec;
    // On Linux this link names the running executable, so its folder is found whatever the working
    // directory is.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return ".";
    return self.parent_path().string();
}

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}

ProjectPaths ProjectPaths::fromEnvironment()
{
    std::string bin = environment("ORRIN_BIN_DIR");
    std::string source = environment("ORRIN_SOURCE_DIR");
    std::string extensions = environment("ORRIN_EXTENSIONS_DIR");
    return ProjectPaths(bin.empty() ? ownDirectory() : bin, source.empty() ? ORRIN_DEFAULT_SOURCE_DIR : source,
                        extensions.empty() ? ORRIN_DEFAULT_EXTENSIONS_DIR : extensions);
}

ProjectPaths::ProjectPaths(std::string binDirectory, std::string sourceDirectory, std::string extensionsDirectory)
    : m_bin(std::move(binDirectory)), m_source(std::move(sourceDirectory)), m_extensions(std::move(extensionsDirectory))
{
}

std::vector<std::string> ProjectPaths::jsonNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec))
            names.push_back(it->path().stem().string());
    // Directory iteration has no fixed order; sorting keeps the list of choices in error messages
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ProjectPaths::stem(const std::string& path)
{
    return fs::path(path).stem().string();
}

std::optional<std::string> ProjectPaths::resolve(const std::string& nameOrPath, const std::string& folder,
                                                 const std::string& prefix, const std::string& what,
                                                 std::string* error) const
{
    bool looksLikePath = nameOrPath.find('/') != std::string::npos;
    // A slash marks a path, which is not looked up in the shipped folder. A bare name that is a
    // file in the working directory wins over a shipped one of the same name.
    if (looksLikePath || isRegularFile(nameOrPath)) {
        if (isRegularFile(nameOrPath))
            return fs::absolute(nameOrPath).lexically_normal().string();
        if (error)
            *error = "no " + what + " file " + nameOrPath;
        return std::nullopt;
    }
    std::string base = nameOrPath;
    // The length test keeps a bare ".json" from shrinking to an empty name.
    if (base.size() > 5 && base.ends_with(".json"))
        base.resize(base.size() - 5);
    // The name as given is tried before the prefixed one: "compact" looks for compact.json, then
    // watch-compact.json. Scenarios pass an empty prefix, so both candidates are the same.
    for (const std::string& candidate : {base, prefix + base}) {
        std::string path = folder + "/" + candidate + ".json";
        if (!candidate.empty() && isRegularFile(path))
            return fs::absolute(path).lexically_normal().string();
    }
    if (error) {
        std::string choices;
        for (const auto& n : jsonNames(folder))
            choices += (choices.empty() ? "" : ", ") + n;
        *error = "no " + what + " named " + nameOrPath + (choices.empty() ? "" : " (choose from " + choices + ")");
    }
    return std::nullopt;
}

std::optional<std::string> ProjectPaths::resolveDevice(const std::string& nameOrPath, std::string* error) const
{
    return resolve(nameOrPath, devicesDirectory(), "watch-", "device profile", error);
}

std::optional<std::string> ProjectPaths::resolveScenario(const std::string& nameOrPath, std::string* error) const
{
    return resolve(nameOrPath, scenariosDirectory(), "", "scenario", error);
}

}

// sim/orrin/ProjectPaths.h
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// Where the command finds what it runs and reads: the programs of the build (beside its own executable, or
// $ORRIN_BIN_DIR), the source tree's sim/ folder ($ORRIN_SOURCE_DIR, else the tree it was built from) and the
// installed test extensions ($ORRIN_EXTENSIONS_DIR, else the build's extensions folder).
class ProjectPaths {
public:
    static ProjectPaths fromEnvironment();
    ProjectPaths(std::string binDirectory, std::string sourceDirectory, std::string extensionsDirectory);

    const std::string& binDirectory() const { return m_bin; }
    const std::string& sourceDirectory() const { return m_source; }
    const std::string& extensionsDirectory() const { return m_extensions; }

    std::string program(const std::string& name) const { return m_bin + "/" + name; }
    std::string devicesDirectory() const { return m_source + "/sim/devices"; }
    std::string scenariosDirectory() const { return m_source + "/sim/scenarios"; }
    std::string seedsDirectory() const { return m_source + "/sim/seeds"; }

    // A device profile or scenario named on the command line: an existing file path, or a name of the shipped
    // ones ("watch-compact", "compact" or "watch-compact.json"). Absent, with *error naming the choices, when
    // there is no such file.
    std::optional<std::string> resolveDevice(const std::string& nameOrPath, std::string* error) const;
    std::optional<std::string> resolveScenario(const std::string& nameOrPath, std::string* error) const;

    std::string defaultDevice() const { return devicesDirectory() + "/watch-regular.json"; }
    std::string defaultScenario() const { return scenariosDirectory() + "/default.json"; }

    // The JSON files of a folder, by name without ".json", sorted.
    static std::vector<std::string> jsonNames(const std::string& folder);
    // The file name without folder and ".json".
    static std::string stem(const std::string& path);

private:
    std::optional<std::string> resolve(const std::string& nameOrPath, const std::string& folder,
                                       const std::string& prefix, const std::string& what, std::string* error) const;

    std::string m_bin;
    std::string m_source;
    std::string m_extensions;
};

}

// sim/orrin/WatchSetup.h
#pragma once
#include <sim/orrin/ProjectPaths.h>
#include <sim/orrin/WatchRootSeeder.h>
#include <map>
#include <optional>
#include <string>

namespace orrin {

// The simulated watch a command runs on: the device profile (checked before anything starts) and the watch
// root, made or reused and seeded for that profile. Every process of the watch gets `environment()`; the
// command's own process takes it too (`apply`), so that its watch paths map to the same root.
class WatchSetup {
public:
    enum class Failure { None, Usage, Runtime };
    // The watch's system server, which every process of the watch reaches through ORRIN_WATCHD.
    static constexpr const char* kWatchdService = "com.tamber.watchd";
    static constexpr const char* kWatchdProgram = "watchd";

    // `device`: a name or path from the command line, or absent for the default watch. `rootFolder`: where the
    // watch root is (made when missing).
    static std::optional<WatchSetup> prepare(const ProjectPaths& paths, const std::optional<std::string>& device,
                                             const std::string& rootFolder, std::string* error, Failure* failure);

    // The root folder a one-shot command uses: the one given, else $ORRIN_ROOT, else a new private folder
    // "<prefix>-XXXXXXXX" in the host's temporary folder.
    static std::optional<std::string> chooseRoot(const std::optional<std::string>& given, const std::string& prefix,
                                                 std::string* error);

    // A device profile that cannot be used: every problem the platform's check finds, one per line.
    static std::optional<std::string> checkProfile(const std::string& devicePath);

    const std::string& devicePath() const { return m_device; }
    std::string deviceName() const { return ProjectPaths::stem(m_device); }
    const std::string& root() const { return m_seed.root; }
    const WatchRootSeeder::Summary& seed() const { return m_seed; }

    std::map<std::string, std::string> environment() const;
    void apply() const;

private:
    std::string m_device;
    std::string m_extensions;
    WatchRootSeeder::Summary m_seed;
};

}

// sim/orrin/WatchRootSeeder.h
#pragma once
#include <optional>
#include <string>

namespace orrin {

// Makes (or reuses) the host folder that holds a simulated watch's file system and seeds it for a device
// profile: every file of the profile's seed folder (general log, crash reports, preferences ...) is copied to
// the same watch path, replacing what an earlier run left there. A copy is dated by the seeding (reports without
// a crash time of their own fall in the checks' date window by that date). Runtime state of
// an earlier run (the daemon's last state, stale sockets) is removed, so a reused root never shows an old session.
class WatchRootSeeder {
public:
    struct Summary {
        std::string root;          // canonical host path
        bool reused = false;
        int filesSeeded = 0;
        std::string seedFolder;    // empty when the profile has none
    };

    // Seeds come from `seedsDirectory/<profile name>/`.
    WatchRootSeeder(std::string seedsDirectory, std::string profileName);

    std::optional<Summary> prepare(const std::string& rootFolder, std::string* error) const;

    // A profile's seeds are the folder of its plain name: letters, digits, "-", "_" and "." not first; any
    // other name (".." above all) has no seeds.
    static bool isPlainName(const std::string& name);

    // Watch paths of the runtime state a session leaves and the next one must not see.
    static const char* const kStaleStatePaths[];

private:
    std::string m_seedsDirectory;
    std::string m_profileName;
};

}

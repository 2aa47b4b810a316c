// sim/orrin/WatchServerLaunch.h
#pragma once
#include <sim/orrin/ProcessSupervisor.h>
#include <sim/orrin/ProjectPaths.h>
#include <sim/orrin/WatchSetup.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// Starting the watch's system server (watchd) before every other process of the watch, with the wearer
// scripts of the run: each script is read here first, so that a bad one ends the command with its one-line
// error before anything starts.
class WatchServerLaunch {
public:
    // watchd's arguments for the scripts of each test's starts (in order; "" for a start without one) and the
    // one for any test. A relative script path is taken from the current folder, else from the project's
    // source folder.
    static std::optional<std::vector<std::string>> arguments(const std::map<int64_t, std::vector<std::string>>& byTest,
                                                             const std::optional<std::string>& anyTest,
                                                             const ProjectPaths& paths, std::string* error);
    static std::string resolve(const std::string& script, const ProjectPaths& paths);

    // Starts watchd and waits until it serves; none (with *error) when it ends or does not serve in time.
    static ChildProcess* start(ProcessSupervisor& supervisor, const ProjectPaths& paths, const WatchSetup& watch,
                               std::vector<std::string> arguments, const std::string& logPath, double timeout,
                               std::string* error);
};

}

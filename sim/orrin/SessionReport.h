// sim/orrin/SessionReport.h
#pragma once
#include <Core/Value.h>
#include <sim/orrin/DaemonState.h>
#include <sim/orrin/HostReport.h>
#include <sim/orrin/ProcessSupervisor.h>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// report.json of a session: what the command did and saw ("session"), the service host's report
// ("serviceHost", null when it wrote none), the daemon's last state record ("daemon", null when it received
// none), how every process ended ("processes"), the screenshots left in the out folder ("screenshots") and, for
// each test the host started that pictured its screens, its pictures in the order they appeared
// ("testScreenshots": [{"testId", "screenshots"}], in the order the tests first started).
class SessionReport {
public:
    struct Session {
        std::string device;
        std::string scenario;
        std::string root;
        std::string out;
        std::string outcome;                 // "completed", "ended with an error", "failed", "interrupted"
        std::vector<std::string> problems;   // what went wrong, one sentence each
    };

    Session session;
    std::optional<HostReport> host;
    std::optional<DaemonState> daemon;
    std::vector<ProcessSupervisor::Stopped> processes;
    std::vector<std::string> screenshots;   // file names in the screenshots folder, sorted

    core::Dictionary build() const;
    core::Array testScreenshots() const;
    bool write(const std::string& hostPath, std::string* error) const;

    // The PNG files of a folder, sorted.
    static std::vector<std::string> listScreenshots(const std::string& folder);
};

}

// sim/orrin/SessionFollower.h
#pragma once
#include <sim/orrin/DaemonState.h>
#include <sim/orrin/HostReport.h>
#include <sim/orrin/ProgressDisplay.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// Follows a running session from what its processes leave on the watch: the daemon's last state record (phase,
// suite, progress) and the service host's report as it grows (started tests and results). Each poll answers
// the progress and a message for each result that came in since the last poll.
class SessionFollower {
public:
    // `suiteSizes`: the number of tests of each suite of the scenario, when known.
    SessionFollower(std::string hostReportPath, std::map<std::string, int> suiteSizes);

    struct Update {
        SessionProgress progress;
        std::vector<std::string> messages;
    };
    Update poll();

    const std::optional<DaemonState>& lastState() const { return m_state; }
    const std::optional<HostReport>& lastReport() const { return m_report; }

    // "Diagnostic-4282 system stability (crash-report collection): 0 crash reports archived, 0.42 s"
    static std::string resultLine(const HostReport::Test& test);

    // Test seam: follow these instead of reading the files.
    Update follow(std::optional<DaemonState> state, std::optional<HostReport> report);

private:
    std::string m_reportPath;
    std::map<std::string, int> m_suiteSizes;
    std::optional<DaemonState> m_state;
    std::optional<HostReport> m_report;
    size_t m_resultsShown = 0;
};

}

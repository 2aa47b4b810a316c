// sim/orrin/HostReport.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// What the service host (sim/servicehost) wrote of a session: "enrolled", "started" (the tests it started, in
// order, each {"testId", "suite"}), "results" (each result the app sent: {"testId", "suite", "statusCode",
// "duration", "data", "files"}), "endedBy" ("host", "app" or "drop" when the host closed the link), "endCode"
// (the error code the host ended the session with, null for none), "stopped" (the host was told to stop) and
// "unanswered" (the first query or result the app left unanswered past its time-out, or null).
class HostReport {
public:
    struct Test {
        int64_t testId = 0;
        std::string suite;
        std::optional<int64_t> status;     // absent: no result came back
        std::optional<double> duration;
    };

    static std::optional<HostReport> read(const std::string& hostPath, std::string* error);
    static std::optional<HostReport> fromJson(const std::string& text, std::string* error);

    explicit HostReport(core::Dictionary raw);

    const core::Dictionary& raw() const { return m_raw; }
    // Started tests in start order, each with its result (when one came).
    const std::vector<Test>& tests() const { return m_tests; }
    // Results for tests the host had not started (or a second result for one): each a fault of the app.
    const std::vector<Test>& unexpectedResults() const { return m_unexpected; }
    // The error code the session ended with, when it ended with one (also for a connection that went away).
    std::optional<int64_t> endError() const { return m_endError; }
    bool completed() const { return m_completed; }
    bool enrolled() const { return m_enrolled; }
    const std::string& endedBy() const { return m_endedBy; }   // empty while the session runs
    bool droppedByHost() const { return m_endedBy == "drop"; }

    // What the app left unanswered past the host's time-out, as the rest of a sentence about the app ("did not
    // answer the host's queryAvailableTests within 30 s", "sent no result for Diagnostic-3743 within 120 s"),
    // absent when it answered everything.
    std::optional<std::string> unanswered() const;

    // One line per started test that has no result: which test, in which suite, and why none came as far
    // as the report tells ("Diagnostic-4282 (suite "Automatic checks") has no result: ...").
    std::vector<std::string> missingResults() const;

    static constexpr size_t kMaxBytes = 64u << 20;

private:
    core::Dictionary m_raw;
    std::vector<Test> m_tests;
    std::vector<Test> m_unexpected;
    std::optional<int64_t> m_endError;
    bool m_completed = false;
    bool m_enrolled = false;
    std::string m_endedBy;
};

}

// sim/orrin/HostReport.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// What the stand-in service host wrote of a session: "started" (the tests it started, in order, each
// {"testId", "suite"}), "results" (each result the app sent: {"testId", "statusCode", "duration", "data",
// "files"}), "endCode" (the error code it ended the session with) and "endedBy".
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

    static constexpr size_t kMaxBytes = 64u << 20;

private:
    core::Dictionary m_raw;
    std::vector<Test> m_tests;
    std::vector<Test> m_unexpected;
    std::optional<int64_t> m_endError;
    bool m_completed = false;
};

}

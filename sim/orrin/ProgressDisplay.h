// sim/orrin/ProgressDisplay.h
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace orrin {

// Where a session is, as the follower sees it.
struct SessionProgress {
    std::string phase;                      // the daemon's phase name ("Enrolling", "Active" ...), or empty
    std::string suite;                      // the running suite, or empty
    int testIndex = 0;                      // 1-based number of the test running or last started; 0 before any
    int testCount = 0;                      // tests the suite holds, 0 when not known
    std::optional<int64_t> currentTest;     // the test started last whose result is not in yet
    std::optional<int64_t> lastTest;        // the test whose result came in last, with its status
    std::optional<int64_t> lastStatus;

    bool operator==(const SessionProgress&) const = default;
    // "Active | suite Logs | test 3 of 9: Diagnostic-3734 | last Diagnostic-2386: 0 passed"
    std::string line() const;
};

// Shows the progress: on a terminal one line rewritten in place; otherwise a plain line each time it changes.
// Messages go above the live line.
class ProgressDisplay {
public:
    ProgressDisplay(std::FILE* out, bool terminal, size_t width = 0);

    void update(const SessionProgress& progress);
    void message(const std::string& text);
    // Ends the live line (a terminal keeps the last state on its own line).
    void finish();

    static bool isTerminal(std::FILE* stream);
    static size_t terminalWidth(std::FILE* stream);   // 80 when unknown

private:
    void draw();

    std::FILE* m_out;
    bool m_terminal;
    size_t m_width;
    std::optional<SessionProgress> m_last;
    std::string m_liveLine;
};

}

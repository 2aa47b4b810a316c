// sim/orrin/DaemonState.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <optional>
#include <string>

namespace orrin {

// The last state record the stand-in daemon received from the app, as it keeps it in the watch file
// "/var/db/checkwelld/state.json": phase and phase name, suite name, progress, settings, history, errors.
class DaemonState {
public:
    static constexpr const char* kStateFile = "/var/db/checkwelld/state.json";
    static constexpr const char* kErrorDomain = "DADeviceStateErrorDomain";

    // Absent while the daemon has received nothing (or the file cannot be read as a state).
    static std::optional<DaemonState> readLast();
    static std::optional<DaemonState> fromJson(const std::string& text);

    explicit DaemonState(core::Dictionary record) : m_record(std::move(record)) {}

    const core::Dictionary& record() const { return m_record; }
    int64_t phase() const;
    std::string phaseName() const;
    std::string suiteName() const;                      // empty when absent
    std::optional<double> progress() const;             // absent, or -1 before the first update
    size_t historyCount() const;
    // The error codes of the state's own domain: 0 and 1 (profile refused), 2 (Wi-Fi needed), 4 (other end).
    std::vector<int64_t> errorCodes() const;
    // The session ended with an error (codes 0, 1 or 4).
    bool endedWithError() const;

    static constexpr int64_t kPhaseInactive = 1;

private:
    core::Dictionary m_record;
};

}

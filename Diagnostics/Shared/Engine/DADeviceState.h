// Diagnostics/Shared/Engine/DADeviceState.h
#pragma once
#include <Core/Error.h>
#include <Core/KeyedCoding.h>
#include <Core/Object.h>
#include <Core/KeyedArchiveFormat.h>
#include <Core/Value.h>
#include <Diagnostics/Shared/Engine/DAHistoryEntry.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum DADevicePhase : int64_t {
    DADevicePhaseNotRunning = 0,
    DADevicePhaseInactive = 1,
    DADevicePhaseEnrolling = 2,
    DADevicePhaseProfiling = 3,
    DADevicePhaseActive = 4,
    DADevicePhaseArchiving = 5,
};

inline constexpr char DADeviceStateErrorDomain[] = "DADeviceStateErrorDomain";

// The session snapshot the app sends to the diagnostics daemon. The record does not lock: its owner guards
// every change, timestamp and copy, and sends copies only.
class DADeviceState : public core::Object, public core::KeyedCoding {
public:
    static std::string archiveClassName() { return "DADeviceState"; }
    using History = std::vector<std::shared_ptr<const DAHistoryEntry>>;
    using Errors = std::vector<core::ErrorPtr>;

    // Phase "Not Running", progress -1, no suite name, empty settings, history and errors, no timestamp.
    static std::shared_ptr<DADeviceState> create();
    std::shared_ptr<DADeviceState> copy() const;

    int64_t phase() const { return m_phase; }
    void setPhase(int64_t phase) { m_phase = phase; }
    const std::optional<std::string>& suiteName() const { return m_suiteName; }
    void setSuiteName(std::optional<std::string> name) { m_suiteName = std::move(name); }
    const std::optional<core::Value>& progress() const { return m_progress; }   // a number
    void setProgress(std::optional<core::Value> progress) { m_progress = std::move(progress); }
    const std::optional<core::Dictionary>& sessionSettings() const { return m_sessionSettings; }
    void setSessionSettings(std::optional<core::Dictionary> settings) { m_sessionSettings = std::move(settings); }
    const std::optional<History>& history() const { return m_history; }
    void setHistory(std::optional<History> history) { m_history = std::move(history); }
    const std::optional<Errors>& errors() const { return m_errors; }
    void setErrors(std::optional<Errors> errors) { m_errors = std::move(errors); }
    const std::optional<uint64_t>& timestamp() const { return m_timestamp; }
    void setTimestamp(std::optional<uint64_t> timestamp) { m_timestamp = timestamp; }

    // Keyed coding: "phase" as an integer, then each present object field under its key.
    std::string className() const override { return archiveClassName(); }
    void encodeWithCoder(core::KeyedEncoder& coder) const override;
    // Phase 0 when missing; each field read replaces its default, so a missing key leaves that field absent.
    // A field outside the kinds its key accepts fails the whole read.
    static std::shared_ptr<DADeviceState> initWithCoder(core::KeyedDecoder& coder);

    // The archive as it crosses the daemon link, and back (none, with *error set, when it is not a record).
    core::Value archive() const;
    static std::shared_ptr<DADeviceState> unarchive(const core::Value& archived, core::ErrorPtr* error);
    // The kinds a settings value may be made of, at any depth.
    static core::ValueKindSet acceptableSettingsKinds();

    // Whether a settings value may travel in the record: arrays, dictionaries, numbers, strings and the
    // explicit null, nested to any depth (no data, no dates).
    static bool isAcceptableSettingsValue(const core::Value& value, size_t depth = 0);

    std::string description() const override;
    static std::string _stringForPhase(int64_t phase);

private:
    int64_t m_phase = DADevicePhaseNotRunning;
    std::optional<std::string> m_suiteName;
    std::optional<core::Value> m_progress = core::Value(-1);
    std::optional<core::Dictionary> m_sessionSettings = core::Dictionary();
    std::optional<History> m_history = History();
    std::optional<Errors> m_errors = Errors();
    std::optional<uint64_t> m_timestamp;
};

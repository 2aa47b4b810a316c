// Testery/Common/DABackupRestoreEvent.h
#pragma once
#include <Core/Date.h>
#include <Core/Object.h>
#include <Core/Value.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A backup or a restore read from the general log: when, by which engine, its result code and whether it
// succeeded.
class DABackupRestoreEvent : public core::Object {
public:
    DABackupRestoreEvent(core::Date date, const std::optional<std::string>& eventSubType, bool successfulBackup,
                         int32_t eventCode);
    static std::shared_ptr<DABackupRestoreEvent> initWithDate(core::Date date,
                                                              const std::optional<std::string>& eventSubType,
                                                              bool successfulBackup, int32_t eventCode)
    {
        return std::make_shared<DABackupRestoreEvent>(date, eventSubType, successfulBackup, eventCode);
    }

    core::Date date() const { return m_date; }
    void setDate(core::Date date) { m_date = date; }
    // "Melodex" or "Nimbrel", absent for any other sub-type.
    const std::optional<std::string>& engine() const { return m_engine; }
    void setEngine(std::optional<std::string> engine) { m_engine = std::move(engine); }
    int32_t backupRestoreEventCode() const { return m_code; }
    void setBackupRestoreEventCode(int32_t code)
    {
        m_code = code;
        m_codeKnown = true;
    }
    // False when the log gave no readable result code: the event's code is then null, not a made-up 0.
    bool isEventCodeKnown() const { return m_codeKnown; }
    void setEventCodeUnknown()
    {
        m_code = 0;
        m_codeKnown = false;
    }
    bool successfulBackup() const { return m_successful; }
    void setSuccessfulBackup(bool successful) { m_successful = successful; }

    // {"date": result-date text or null, "engine": text or null, "code": integer, or null when not known}.
    core::Dictionary dictionary() const;

    std::string description() const override;

    // Keeps `event` in `held` when nothing is held yet or the event is strictly later: of two events with the
    // same date the first one read stays.
    static void keepLatest(std::shared_ptr<DABackupRestoreEvent>& held,
                           const std::shared_ptr<DABackupRestoreEvent>& event);
    // The event's dictionary for a result, or the null value for no event.
    static core::Value resultValue(const std::shared_ptr<DABackupRestoreEvent>& event);

    static std::optional<std::string> engineForSubType(const std::optional<std::string>& eventSubType);

private:
    core::Date m_date;
    std::optional<std::string> m_engine;
    int32_t m_code = 0;
    bool m_codeKnown = true;
    bool m_successful = false;
};

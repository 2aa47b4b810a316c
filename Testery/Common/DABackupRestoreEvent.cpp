/*
 * Turns one backup or restore record into the values a result carries. The constructor reduces the
 * sub-type to an engine name once, so later calls read m_engine and not the sub-type. A missing
 * part becomes null in dictionary(), and its key stays. keepLatest and resultValue both accept an
 * empty held pointer, so a search that met no event still gives a value.
 */
#include <Testery/Common/DABackupRestoreEvent.h>

#include <Core/Format.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Vexbase/VBDateFormatter.h>

// The code counts as known from the start; a caller without a readable one must call
// setEventCodeUnknown afterwards.
DABackupRestoreEvent::DABackupRestoreEvent(core::Date date, const std::optional<std::string>& eventSubType,
                                           bool successfulBackup, int32_t eventCode)
    : m_date(date), m_engine(engineForSubType(eventSubType)), m_code(eventCode), m_successful(successfulBackup)
{
}

std::optional<std::string> DABackupRestoreEvent::engineForSubType(const std::optional<std::string>& eventSubType)
{
    if (!eventSubType)
        return std::nullopt;
    // Exact, case-sensitive match: "melodexbackup" gets no engine.
    if (*eventSubType == "MelodexBackup" || *eventSubType == "MelodexRestore")
        return std::string("Melodex");
    if (*eventSubType == "NimbrelBackup" || *eventSubType == "NimbrelRestore")
        return std::string("Nimbrel");
    return std::nullopt;
}

core::Dictionary DABackupRestoreEvent::dictionary() const
{
    std::optional<std::string> date;
    // Without a formatter `date` stays empty and comes out as null.
    if (auto format = VBDateFormatter::sharedFormatter()->formatterWithType(VBDateFormat::kResultDate))
        date = format->stringFromDate(m_date);
    return core::Dictionary{
        {"date", stringOrNull(date)},
        {"engine", stringOrNull(m_engine)},
        {"code", numberOrNull(m_codeKnown ? std::optional<core::Value>(m_code) : std::nullopt)},
    };
}

std::string DABackupRestoreEvent::description() const
{
    return core::format("<DABackupRestoreEvent date=%@ engine=%s code=%d successful=%d>", m_date,
                        m_engine.value_or("(none)"), m_code, m_successful ? 1 : 0);
}

void DABackupRestoreEvent::keepLatest(std::shared_ptr<DABackupRestoreEvent>& held,
                                      const std::shared_ptr<DABackupRestoreEvent>& event)
{
    // `event` must not be null: its date is read as soon as something is held.
    if (!held || held->date() < event->date())
        held = event;
}

core::Value DABackupRestoreEvent::resultValue(const std::shared_ptr<DABackupRestoreEvent>& event)
{
    return event ? dictionaryOrNull(event->dictionary()) : dictionaryOrNull(std::nullopt);
}

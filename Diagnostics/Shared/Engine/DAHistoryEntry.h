// Diagnostics/Shared/Engine/DAHistoryEntry.h
#pragma once
#include <Core/Date.h>
#include <Core/Error.h>
#include <Core/KeyedCoding.h>
#include <Core/Object.h>
#include <Core/Value.h>
#include <memory>
#include <optional>
#include <string>

// One line of the session history: a test suite that completed (skipped NO) or was cancelled (skipped YES).
// Immutable once made. Crosses to the daemon inside the state record, in its archived form.
class DAHistoryEntry : public core::Object, public core::KeyedCoding {
public:
    static std::string archiveClassName() { return "DAHistoryEntry"; }

    // init: the empty name, the current date, not skipped.
    static std::shared_ptr<DAHistoryEntry> create();
    static std::shared_ptr<DAHistoryEntry> create(std::optional<std::string> testSuiteName, bool skipped);
    static std::shared_ptr<DAHistoryEntry> create(std::optional<std::string> testSuiteName,
                                                  std::optional<core::Date> date, bool skipped);

    const std::optional<std::string>& testSuiteName() const { return m_testSuiteName; }
    const std::optional<core::Date>& date() const { return m_date; }
    bool skipped() const { return m_skipped; }

    // Keyed coding: the name under "testSuiteName", the date under "date", the flag under "skipped".
    std::string className() const override { return archiveClassName(); }
    void encodeWithCoder(core::KeyedEncoder& coder) const override;
    // Each key read replaces the default, so a missing key leaves the name or date absent and the flag NO; a
    // name that is not a string or a date that is not a date fails the whole read.
    static std::shared_ptr<DAHistoryEntry> initWithCoder(core::KeyedDecoder& coder);

    std::string description() const override;   // "testSuiteName: %@; date: %@; skipped: %d"

    DAHistoryEntry(std::optional<std::string> testSuiteName, std::optional<core::Date> date, bool skipped);

private:
    std::optional<std::string> m_testSuiteName;
    std::optional<core::Date> m_date;
    bool m_skipped;
};

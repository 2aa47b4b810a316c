/*
 * Builds history entries and turns them into keyed archives and back. The shorter create overloads
 * fill in defaults and end in the three-argument one. Decoding calls that one directly, so a
 * decoded entry keeps its stored date, or the lack of one, instead of getting the current time.
 * Encoding leaves out an absent name or date and decoding reads a missing key as absent, so the
 * two must change together.
 */
#include <Diagnostics/Shared/Engine/DAHistoryEntry.h>

#include <Core/KeyedDecoder.h>
#include <Core/KeyedEncoder.h>
#include <Core/Format.h>

std::shared_ptr<DAHistoryEntry> DAHistoryEntry::create()
{
    // The name is an empty string, not an absent one, so this entry still encodes its name key.
    return create(std::string(), core::Date::now(), false);
}

std::shared_ptr<DAHistoryEntry> DAHistoryEntry::create(std::optional<std::string> testSuiteName, bool skipped)
{
    return create(std::move(testSuiteName), core::Date::now(), skipped);
}

std::shared_ptr<DAHistoryEntry> DAHistoryEntry::create(std::optional<std::string> testSuiteName,
                                                       std::optional<core::Date> date, bool skipped)
{
    return std::make_shared<DAHistoryEntry>(std::move(testSuiteName), date, skipped);
}

DAHistoryEntry::DAHistoryEntry(std::optional<std::string> testSuiteName, std::optional<core::Date> date, bool skipped)
    : m_testSuiteName(std::move(testSuiteName)), m_date(date), m_skipped(skipped)
{
}

void DAHistoryEntry::encodeWithCoder(core::KeyedEncoder& coder) const
{
    if (m_testSuiteName)
        coder.encodeString("testSuiteName", *m_testSuiteName);
    if (m_date)
        coder.encodeDate("date", *m_date);
    // Written even when false, unlike the two optional fields above.
    coder.encodeBool("skipped", m_skipped);
}

std::shared_ptr<DAHistoryEntry> DAHistoryEntry::initWithCoder(core::KeyedDecoder& coder)
{
    auto name = coder.decodeString("testSuiteName");
    auto date = coder.decodeDate("date");
    bool skipped = coder.decodeBool("skipped").value_or(false);
    return create(std::move(name), date, skipped);
}

std::string DAHistoryEntry::description() const
{
    // An absent field goes in as a null argument, so the later placeholders still match their own
    // arguments.
    return core::format("testSuiteName: %@; date: %@; skipped: %d",
                        m_testSuiteName ? core::FormatArg(*m_testSuiteName) : core::FormatArg(nullptr),
                        m_date ? core::FormatArg(*m_date) : core::FormatArg(nullptr), m_skipped ? 1 : 0);
}

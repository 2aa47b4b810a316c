// platform/Vexbase/VBLogLineView.h
#pragma once
#include <Core/Date.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One record of the general log read in place, without copying it: the date and the fields (unescaped, made
// valid UTF-8, indexed from the date as VBLogLine's) are views into the line's own bytes, or into the view's
// storage for a field that had escapes or bytes that are not UTF-8. They stay valid until the next parse and as
// long as the line's bytes do. VBGeneralLogCollector::enumerateRecordsWithBlock hands these out; the readers
// read as VBLogLine's do.
class VBLogLineView {
public:
    // Reads one line without its "\n" as VBGeneralLogFormat::parseLine does; false (and no record) when it is
    // malformed.
    bool parse(std::string_view line);
    // The record of fields at hand (views into `fields`, which must outlive the view's use).
    void assign(core::Date date, const std::vector<std::string>& fields);

    core::Date date() const { return m_date; }
    std::string_view type() const { return m_fields.size() > 1 ? m_fields[1] : std::string_view(); }
    const std::vector<std::string_view>& fields() const { return m_fields; }

    std::string_view blankingStringFromFieldAtIndex(size_t index) const   // "" when missing
    {
        return index < m_fields.size() ? m_fields[index] : std::string_view();
    }
    int64_t integerFromFieldAtIndex(size_t index) const { return leadingInteger(blankingStringFromFieldAtIndex(index)); }
    int64_t longLongFromFieldAtIndex(size_t index) const { return integerFromFieldAtIndex(index); }
    double doubleFromFieldAtIndex(size_t index) const { return leadingReal(blankingStringFromFieldAtIndex(index)); }

    // The lenient number readers of log fields (VBLogLine.h): 0 for text without a number, saturating.
    static int64_t leadingInteger(std::string_view text);
    static double leadingReal(std::string_view text);

private:
    // Keeps `text` as field `index` in m_storage.
    void rewrite(size_t index, std::string_view text);

    core::Date m_date;
    std::vector<std::string_view> m_fields;
    std::string m_storage;                                 // the rewritten fields, one after the other
    struct Rewritten {
        size_t index, offset, size;   // of the field, and of its text in m_storage
    };
    std::vector<Rewritten> m_rewritten;
    std::string m_scratch;
};

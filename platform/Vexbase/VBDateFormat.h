// platform/Vexbase/VBDateFormat.h
#pragma once
#include <Core/Date.h>
#include <optional>
#include <string>
#include <string_view>

// One date format of the support library, handed out by VBDateFormatter::formatterWithType.
//   type 0: result and input dates, "2026-12-21T10:35:51Z" (UTC, whole seconds);
//   type 5: crash-report dates, "2026-12-21 10:35:51.250 +0000".
// Both read any text VBDateText accepts (a zone other than UTC is converted).
class VBDateFormat {
public:
    static constexpr int kResultDate = 0;
    static constexpr int kCrashReportDate = 5;

    explicit VBDateFormat(int type) : m_type(type) {}
    int type() const { return m_type; }

    // Nothing for a date the text cannot show (not finite, before year 0 or after 9999).
    std::optional<std::string> stringFromDate(core::Date date) const;
    // The same text appended to `out`; false, and nothing appended, when there is none.
    bool appendStringFromDate(core::Date date, std::string& out) const;
    std::optional<core::Date> dateFromString(std::string_view text) const;

private:
    int m_type;
};

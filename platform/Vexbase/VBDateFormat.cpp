#include <Vexbase/VBDateFormat.h>

#include <Vexbase/VBDateText.h>

std::optional<std::string> VBDateFormat::stringFromDate(core::Date date) const
{
    if (m_type == kCrashReportDate)
        return VBDateText::formatCrashReport(date);
    return VBDateText::formatSeconds(date);
}

std::optional<core::Date> VBDateFormat::dateFromString(std::string_view text) const { return VBDateText::parse(text); }

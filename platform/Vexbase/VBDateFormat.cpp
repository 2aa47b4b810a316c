/*
 * Picks the VBDateText writer by type: 5 gives the crash-report form, any other number whole
 * seconds. Reading ignores the type.
 */
#include <Vexbase/VBDateFormat.h>

#include <Vexbase/VBDateText.h>

std::optional<std::string> VBDateFormat::stringFromDate(core::Date date) const
{
    if (m_type == kCrashReportDate)
        return VBDateText::formatCrashReport(date);
    return VBDateText::formatSeconds(date);
}

bool VBDateFormat::appendStringFromDate(core::Date date, std::string& out) const
{
    // This form has no appending writer, so `out` is touched only once the text exists.
    if (m_type == kCrashReportDate) {
        auto text = VBDateText::formatCrashReport(date);
        if (text)
            out += *text;
        return text.has_value();
    }
    return VBDateText::appendSeconds(date, out);
}

std::optional<core::Date> VBDateFormat::dateFromString(std::string_view text) const { return VBDateText::parse(text); }

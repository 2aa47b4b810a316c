/*
 * Turns a date into text with the shared formatter for the result-date format, giving none when
 * the date, the formatter or the text is missing.
 */
#include <Diagnostics/Shared/Components/DADateText.h>

#include <Vexbase/VBDateFormatter.h>

std::optional<std::string> DADateText::typeZero(core::Date date)
{
    auto format = VBDateFormatter::sharedFormatter()->formatterWithType(VBDateFormat::kResultDate);
    return format ? format->stringFromDate(date) : std::nullopt;
}

std::optional<std::string> DADateText::typeZero(const std::optional<core::Date>& date)
{
    return date ? typeZero(*date) : std::nullopt;
}

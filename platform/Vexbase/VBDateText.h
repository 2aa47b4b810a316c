// platform/Vexbase/VBDateText.h
#pragma once
#include <Core/Date.h>
#include <optional>
#include <string>
#include <string_view>

// Date text of the support library, always in UTC when written.
//
// Reading accepts "YYYY-MM-DD", then "T" or one blank, then "HH:MM:SS", an optional fraction (".123"), optional
// blanks and an optional zone: "Z", "+HH:MM", "+HHMM" or "-..." (no zone means UTC). Fields out of range
// (month 13, February 30, hour 24 ...) give nothing.
class VBDateText {
public:
    static std::optional<core::Date> parse(std::string_view text);

    // "2026-12-21T10:35:51Z": whole seconds (the fraction is dropped).
    static std::optional<std::string> formatSeconds(core::Date date);
    // The same appended to `out` (a buffer used again and again); false, and nothing appended, when it cannot.
    static bool appendSeconds(core::Date date, std::string& out);
    // "2026-12-21T10:35:51.250Z": milliseconds only when the date has a fraction.
    static std::optional<std::string> formatPrecise(core::Date date);
    // "2026-12-21 10:35:51.250 +0000": the crash-report form, milliseconds always.
    static std::optional<std::string> formatCrashReport(core::Date date);
};

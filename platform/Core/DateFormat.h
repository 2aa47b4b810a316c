// platform/Core/DateFormat.h
#pragma once
#include <Core/Date.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Date text by a fixed pattern, in UTC, in the local time zone (the process's TZ) or at a fixed offset.
// Pattern letters: yyyy / yy (read as 1950 to 2049) / y year, MM / M month (MMM "Jan", MMMM "January"), dd / d day, HH / H hour,
// hh / h hour 1-12 with a "AM"/"PM", mm minute, ss second, S... fraction (one digit per letter, truncated),
// EEE / EEEE weekday name, Z "+0000", ZZZZ "GMT+01:00", ZZZZZ "+01:00" or "Z", X "+01", XX "+0100", XXX "+01:00"
// (X's give "Z" at offset zero). Text in single quotes is literal ('' is a quote); any other character is
// literal too. Parsing takes the whole text: doubled letters need exactly that many digits, single ones one
// or two (a year up to four); a zone in the text wins over the format's own zone.
class DateFormat {
public:
    enum class Zone { UTC, Local };

    explicit DateFormat(std::string_view pattern, Zone zone = Zone::UTC);
    static DateFormat withOffset(std::string_view pattern, int secondsEastOfUTC);

    const std::string& pattern() const { return m_pattern; }

    // The text, or absent for a date that has none (not finite, or a year outside 0 to 9999).
    std::optional<std::string> format(Date date) const;
    // The date, or absent when the text does not match the pattern or names no real time.
    std::optional<Date> parse(std::string_view text) const;

    // ISO 8601: "2026-12-21T10:35:51Z" with optional fractions, and "+hh:mm" / "+hhmm" / "Z" zones.
    static std::optional<Date> parseISO8601(std::string_view text);

private:
    struct Token {
        char field;          // 0 for literal text
        int count;
        std::string literal;
    };
    DateFormat(std::string_view pattern, Zone zone, std::optional<int> offset);
    void tokenize();

    std::string m_pattern;
    Zone m_zone;
    std::optional<int> m_fixedOffset;
    std::vector<Token> m_tokens;
};

}

/*
 * Turns dates into text and back by a pattern, which the constructor splits once into literal and
 * field tokens that formatting and parsing both walk in order. Formatting breaks the moment into
 * Fields, through localtime_r for local time or its own day arithmetic for UTC and fixed offsets,
 * then appends token by token. Parsing moves a Reader through the text, gathers values in Fields,
 * and checks and joins them only after the last token. The ISO 8601 parser uses the same Reader
 * and day arithmetic without a pattern. Text that does not match gives an empty optional.
 */
#include <Core/DateFormat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace core {

namespace {

// The short forms are the first three letters of these names, both when writing and when reading.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// strchr also finds the terminating zero of its string, so a zero character in a pattern must be
// ruled out separately.
bool isFieldLetter(char c) { return std::strchr("yMdHhamsSEZX", c) != nullptr && c != 0; }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years start in March here, so January and February belong to the year before and a leap day
    // comes last.
    y -= m <= 2;
    // An era is 400 years, after which the calendar repeats. The shift by 399 rounds down for
    // negative years, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March. Five months from March have 153 days, and the formula
    // spreads them: for 1 April it gives (153 * 1 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months count from March as 0, so 10 and 11 are January and February, which the next step
    // moves to the following calendar year.
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(int64_t y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Rounds towards minus infinity, where C++ division rounds towards zero. Second -1 thus falls on
// day -1, and the remainder the callers work out from it is never negative.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The defaults are 1970-01-01 00:00:00, so a parse with the pattern "HH:mm" gives that time on the
// first day of 1970.
struct Fields {
    int64_t year = 1970;
    unsigned month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int64_t micros = 0;   // within the second
    int weekday = 4;      // 0 Sunday
    int offset = 0;       // seconds east of UTC
};

// Zero-padded to `digits` (at most 32, which no real pattern reaches).
void appendNumber(std::string& out, int64_t value, int digits)
{
    // The sign is written apart from the digits so that zeros go between them: -5 with two digits
    // gives "-05". A number wider than `digits` is written whole.
    std::string text = std::to_string(value < 0 ? -value : value);
    size_t width = static_cast<size_t>(std::min(digits, 32));
    if (value < 0)
        out += '-';
    if (text.size() < width)
        out.append(width - text.size(), '0');
    out += text;
}

void appendOffset(std::string& out, int offset, bool colon, bool minutes, bool zForZero)
{
    if (offset == 0 && zForZero) {
        out += 'Z';
        return;
    }
    out += offset < 0 ? '-' : '+';
    int a = offset < 0 ? -offset : offset;
    // 19800 seconds give "+05:30" or "+0530", or just "+05" without minutes. Seconds beyond the
    // whole minute are not written.
    appendNumber(out, a / 3600, 2);
    if (minutes) {
        if (colon)
            out += ':';
        appendNumber(out, (a / 60) % 60, 2);
    }
}

// Reads the text of a parse, one piece at a time.
struct Reader {
    std::string_view text;
    // Never passes the end of the text, which `substr` in `literal` relies on. A failed read may
    // already have moved it, so callers give up the whole parse instead of trying something else.
    size_t at = 0;

    bool done() const { return at >= text.size(); }
    bool literal(std::string_view s)
    {
        if (text.substr(at, s.size()) != s)
            return false;
        at += s.size();
        return true;
    }
    // Between min and max decimal digits.
    bool number(int minDigits, int maxDigits, int64_t& out, int* digitsRead = nullptr)
    {
        int64_t v = 0;
        int n = 0;
        // Takes as many digits as it may, so fields that touch, as in "yyyyMMdd", can only be told
        // apart by a fixed width.
        while (n < maxDigits && at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            // Eighteen digits always fit in an int64_t, so the sum below cannot overflow.
            if (n >= 18)
                return false;   // more digits than any field holds
            v = v * 10 + (text[at] - '0');
            ++at;
            ++n;
        }
        if (n < minDigits)
            return false;
        if (digitsRead)
            *digitsRead = n;
        out = v;
        return true;
    }
    // One of the names (full, or its first three letters), ignoring case; answers its index.
    bool name(const char* const* names, int count, bool abbreviated, int& index)
    {
        for (int i = 0; i < count; ++i) {
            std::string_view full(names[i]);
            std::string_view want = abbreviated ? full.substr(0, 3) : full;
            // Without this check the comparison below would read past the end of the text.
            if (text.size() - at < want.size())
                continue;
            bool same = true;
            for (size_t k = 0; k < want.size() && same; ++k)
                same = std::tolower(static_cast<unsigned char>(text[at + k])) ==
                       std::tolower(static_cast<unsigned char>(want[k]));
            if (same) {
                at += want.size();
                index = i;
                return true;
            }
        }
        return false;
    }
    // "Z", "UTC", "GMT" (when names are allowed), optionally followed by or made of "+hh", "+hhmm", "+hh:mm".
    bool zone(int& offset, bool allowNames = true)
    {
        if (literal("Z")) {
            offset = 0;
            return true;
        }
        bool named = allowNames && (literal("GMT") || literal("UTC"));
        // Without a sign the zone is complete only if a name was read: "GMT" alone means offset 0,
        // while "GMT+02:00" goes on to the digits.
        if (at >= text.size() || (text[at] != '+' && text[at] != '-')) {
            offset = 0;
            return named;
        }
        int sign = text[at] == '-' ? -1 : 1;
        ++at;
        int64_t h = 0, m = 0;
        if (!number(2, 2, h))
            return false;
        // A colon makes the minutes compulsory, so "+02:" is refused. Without one, a following
        // digit must start a pair: "+0230" is read, "+023" is refused.
        if (literal(":")) {
            if (!number(2, 2, m))
                return false;
        } else if (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            if (!number(2, 2, m))
                return false;
        }
        if (h > 23 || m > 59)
            return false;
        offset = sign * static_cast<int>(h * 3600 + m * 60);
        return true;
    }
};

}

DateFormat::DateFormat(std::string_view pattern, Zone zone) : DateFormat(pattern, zone, std::nullopt) {}

DateFormat::DateFormat(std::string_view pattern, Zone zone, std::optional<int> offset)
    : m_pattern(pattern), m_zone(zone), m_fixedOffset(offset)
{
    tokenize();
}

DateFormat DateFormat::withOffset(std::string_view pattern, int secondsEastOfUTC)
{
    // The fixed offset takes precedence over the zone in both directions, so the UTC passed here
    // has no influence.
    return DateFormat(pattern, Zone::UTC, secondsEastOfUTC);
}

void DateFormat::tokenize()
{
    // Field 0 marks a literal token. Neighbouring literal characters join into one token, quoted
    // or not.
    auto addLiteral = [this](char c) {
        if (m_tokens.empty() || m_tokens.back().field != 0)
            m_tokens.push_back({0, 0, {}});
        m_tokens.back().literal += c;
    };
    const std::string& p = m_pattern;
    for (size_t i = 0; i < p.size();) {
        char c = p[i];
        // A doubled quote stands for one quote, inside quoted text or outside. The pattern h
        // 'o''clock' gives an hour field and the single literal " o'clock".
        if (c == '\'') {
            if (i + 1 < p.size() && p[i + 1] == '\'') {
                addLiteral('\'');
                i += 2;
                continue;
            }
            size_t j = i + 1;
            for (; j < p.size(); ++j) {
                if (p[j] != '\'')
                    addLiteral(p[j]);
                else if (j + 1 < p.size() && p[j + 1] == '\'')
                    addLiteral('\''), ++j;
                else
                    break;
            }
            // Only a quote that is the pattern's last character gets here without having added
            // anything.
            if (m_tokens.empty() || m_tokens.back().field != 0)
                m_tokens.push_back({0, 0, {}});   // an empty quote is still a literal token
            // Steps over the closing quote. If there is none, the quoted text ran to the end of
            // the pattern and the loop stops here.
            i = j + 1;
            continue;
        }
        if (isFieldLetter(c)) {
            size_t j = i;
            // A run of one letter is a single field whose length chooses its form; a different
            // letter starts a new field even without a separator.
            while (j < p.size() && p[j] == c)
                ++j;
            m_tokens.push_back({c, static_cast<int>(j - i), {}});
            i = j;
            continue;
        }
        addLiteral(c);
        ++i;
    }
}

std::optional<std::string> DateFormat::format(Date date) const
{
    double seconds = date.timeIntervalSince1970();
    // Years 0 to 9999, with a day to spare for any zone offset.
    if (!std::isfinite(seconds) || seconds < -62167219200.0 - 86400 || seconds > 253402300800.0 + 86400)
        return std::nullopt;
    // The range check above has to come first: it keeps the microseconds near 2.5e17 at most, well
    // within int64_t.
    int64_t totalMicros = std::llround(seconds * 1e6);
    // Rounding down keeps the microseconds positive before 1970: -0.25 s becomes second -1 and
    // 750000 microseconds.
    int64_t whole = floorDiv(totalMicros, 1000000);
    Fields f;
    f.micros = totalMicros - whole * 1000000;
    if (m_zone == Zone::Local && !m_fixedOffset) {
        std::time_t t = static_cast<std::time_t>(whole);
        std::tm tm{};
        if (!localtime_r(&t, &tm))
            return std::nullopt;
        f.year = tm.tm_year + 1900;
        f.month = static_cast<unsigned>(tm.tm_mon + 1);
        f.day = static_cast<unsigned>(tm.tm_mday);
        f.hour = tm.tm_hour;
        f.minute = tm.tm_min;
        f.second = tm.tm_sec;
        f.weekday = tm.tm_wday;
        // This is the offset in force at that moment, daylight saving included, so one format can
        // write different offsets for different dates.
        f.offset = static_cast<int>(tm.tm_gmtoff);
    } else {
        f.offset = m_fixedOffset.value_or(0);
        // Adding the offset first lets the UTC arithmetic below produce local fields, including a
        // change of day.
        int64_t local = whole + f.offset;
        int64_t days = floorDiv(local, 86400);
        int64_t rest = local - days * 86400;
        civilFromDays(days, f.year, f.month, f.day);
        f.hour = static_cast<int>(rest / 3600);
        f.minute = static_cast<int>(rest / 60 % 60);
        f.second = static_cast<int>(rest % 60);
        // The remainder lies between -6 and 6, and adding 11 makes it positive: day 0 gives 11 % 7
        // = 4, Thursday, and day -1 gives 3, Wednesday.
        f.weekday = static_cast<int>(((days % 7) + 11) % 7);   // 1970-01-01 was a Thursday
    }
    // Checked again because the spare day above lets the offset move a date out of range:
    // 9999-12-31 23:30 UTC falls in year 10000 one hour further east.
    if (f.year < 0 || f.year > 9999)
        return std::nullopt;

    std::string out;
    for (const Token& t : m_tokens) {
        switch (t.field) {
        case 0: out += t.literal; break;
        case 'y':
            // Two letters cut the year to its last two digits, 2026 to "26"; any other count is
            // only a minimum width.
            if (t.count == 2)
                appendNumber(out, f.year % 100, 2);
            else
                appendNumber(out, f.year, t.count);
            break;
        case 'M':
            if (t.count >= 4)
                out += kMonths[f.month - 1];
            else if (t.count == 3)
                out.append(kMonths[f.month - 1], 3);
            else
                appendNumber(out, f.month, t.count);
            break;
        case 'd': appendNumber(out, f.day, t.count); break;
        case 'H': appendNumber(out, f.hour, t.count); break;
        // Hours 0 and 12 are both written as 12, and 13 as 1.
        case 'h': appendNumber(out, f.hour % 12 == 0 ? 12 : f.hour % 12, t.count); break;
        case 'a': out += f.hour < 12 ? "AM" : "PM"; break;
        case 'm': appendNumber(out, f.minute, t.count); break;
        case 's': appendNumber(out, f.second, t.count); break;
        case 'S': {
            std::string digits;
            // Padding to six digits puts each digit in its place: 45000 microseconds become
            // "045000", and SSS writes "045". Further digits are cut off, not rounded.
            appendNumber(digits, f.micros, 6);
            for (int k = 0; k < t.count; ++k)
                out += k < 6 ? digits[static_cast<size_t>(k)] : '0';
            break;
        }
        case 'E':
            if (t.count >= 4)
                out += kWeekdays[f.weekday];
            else
                out.append(kWeekdays[f.weekday], 3);
            break;
        case 'Z':
            // For 19800 seconds, one to three letters give "+0530", four "GMT+05:30" and five or
            // more "+05:30"; for zero they give "+0000", "GMT" and "Z".
            if (t.count == 4) {
                out += "GMT";
                if (f.offset != 0)
                    appendOffset(out, f.offset, true, true, false);
            } else if (t.count >= 5) {
                appendOffset(out, f.offset, true, true, true);
            } else {
                appendOffset(out, f.offset, false, true, false);
            }
            break;
        case 'X': appendOffset(out, f.offset, t.count >= 3, t.count >= 2, true); break;
        }
    }
    return out;
}

std::optional<Date> DateFormat::parse(std::string_view text) const
{
    Reader r{text};
    Fields f;
    // -1 means not read. The two are joined only after the loop, since the AM or PM marker may
    // stand before the hour or after it.
    int hour12 = -1;
    int pm = -1;
    std::optional<int> parsedOffset;
    for (const Token& t : m_tokens) {
        int64_t v = 0;
        // Two or more letters ask for exactly that many digits; a single letter takes a varying
        // number.
        int fixed = t.count >= 2 ? t.count : 0;
        switch (t.field) {
        case 0:
            if (!r.literal(t.literal))
                return std::nullopt;
            break;
        case 'y':
            if (t.count == 2) {
                if (!r.number(2, 2, v))
                    return std::nullopt;
                // Two-digit years cover 1950 to 2049: 49 is 2049 and 50 is 1950.
                f.year = v < 50 ? 2000 + v : 1900 + v;
            } else {
                if (!(fixed ? r.number(fixed, fixed, v) : r.number(1, 4, v)))
                    return std::nullopt;
                f.year = v;
            }
            break;
        case 'M':
            if (t.count >= 3) {
                int index;
                if (!r.name(kMonths, 12, t.count == 3, index))
                    return std::nullopt;
                f.month = static_cast<unsigned>(index + 1);
            } else {
                if (!(fixed ? r.number(2, 2, v) : r.number(1, 2, v)))
                    return std::nullopt;
                f.month = static_cast<unsigned>(v);
            }
            break;
        case 'd':
        case 'H':
        case 'h':
        case 'm':
        case 's':
            if (!(fixed ? r.number(fixed, fixed, v) : r.number(1, 2, v)))
                return std::nullopt;
            if (t.field == 'd')
                f.day = static_cast<unsigned>(v);
            else if (t.field == 'H')
                f.hour = static_cast<int>(v);
            else if (t.field == 'h')
                hour12 = static_cast<int>(v);
            else if (t.field == 'm')
                f.minute = static_cast<int>(v);
            else
                f.second = static_cast<int>(v);
            break;
        case 'a':
            if (r.literal("AM") || r.literal("am"))
                pm = 0;
            else if (r.literal("PM") || r.literal("pm"))
                pm = 1;
            else
                return std::nullopt;
            break;
        case 'S': {
            // Exactly `count` digits; the first six give the microseconds.
            int64_t micros = 0;
            for (int k = 0; k < t.count; ++k) {
                if (r.done() || !std::isdigit(static_cast<unsigned char>(r.text[r.at])))
                    return std::nullopt;
                // Digits after the sixth must still be digits, but do not change the value.
                if (k < 6)
                    micros = micros * 10 + (r.text[r.at] - '0');
                ++r.at;
            }
            // Scales short fractions up: "045" for SSS is read as 45 and becomes 45000
            // microseconds.
            for (int k = t.count; k < 6; ++k)
                micros *= 10;
            f.micros = micros;
            break;
        }
        case 'E': {
            int index;
            // The name must be a weekday, but it is not compared with the date.
            if (!r.name(kWeekdays, 7, t.count < 4, index))
                return std::nullopt;
            break;
        }
        case 'Z':
        case 'X': {
            int offset;
            if (!r.zone(offset))
                return std::nullopt;
            parsedOffset = offset;
            break;
        }
        }
    }
    // Text left over after the last token refuses the whole parse.
    if (!r.done())
        return std::nullopt;
    if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM 12 and 3 PM 15. Without a marker the hour counts as morning. This
        // replaces an hour read by an H field.
        f.hour = hour12 % 12 + (pm == 1 ? 12 : 0);
    }
    // The month is tested first because daysInMonth uses it as an array index. Second 60 is
    // refused.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month) || f.hour > 23 ||
        f.minute > 59 || f.second > 59)
        return std::nullopt;

    double fraction = static_cast<double>(f.micros) / 1e6;
    if (!parsedOffset && m_zone == Zone::Local && !m_fixedOffset) {
        std::tm tm{};
        tm.tm_year = static_cast<int>(f.year - 1900);
        tm.tm_mon = static_cast<int>(f.month - 1);
        tm.tm_mday = static_cast<int>(f.day);
        tm.tm_hour = f.hour;
        tm.tm_min = f.minute;
        tm.tm_sec = f.second;
        // A negative value lets mktime work out whether daylight saving applies at that local
        // time.
        tm.tm_isdst = -1;
        std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31))
            return std::nullopt;
        return Date::fromTimeIntervalSince1970(static_cast<double>(t) + fraction);
    }
    // An offset in the text wins over the format's fixed one; without either the fields are taken
    // as UTC.
    int offset = parsedOffset ? *parsedOffset : m_fixedOffset.value_or(0);
    // Local time east of UTC is ahead, so the offset is subtracted: 10:00 at +02:00 is 08:00 UTC.
    int64_t seconds = daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second - offset;
    return Date::fromTimeIntervalSince1970(static_cast<double>(seconds) + fraction);
}

std::optional<Date> DateFormat::parseISO8601(std::string_view text)
{
    Reader r{text};
    int64_t y, mo, d, h, mi, s;
    if (!(r.number(4, 4, y) && r.literal("-") && r.number(2, 2, mo) && r.literal("-") && r.number(2, 2, d)))
        return std::nullopt;
    if (!(r.literal("T") || r.literal("t") || r.literal(" ")))
        return std::nullopt;
    if (!(r.number(2, 2, h) && r.literal(":") && r.number(2, 2, mi) && r.literal(":") && r.number(2, 2, s)))
        return std::nullopt;
    int64_t micros = 0;
    if (r.literal(".") || r.literal(",")) {
        int64_t v;
        int digits = 0;
        if (!r.number(1, 9, v, &digits))
            return std::nullopt;
        // Brings one to nine digits to microseconds: ".5" becomes 500000, and ".1234567" is cut to
        // 123456.
        micros = v;
        for (int k = digits; k < 6; ++k)
            micros *= 10;
        for (int k = 6; k < digits; ++k)
            micros /= 10;
    }
    int offset = 0;
    // A zone is compulsory here, as "Z" or a numeric offset; the names "UTC" and "GMT" are
    // refused.
    if (!r.zone(offset, false) || !r.done())
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, static_cast<unsigned>(mo)) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    int64_t seconds = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
                      mi * 60 + s - offset;
    return Date::fromTimeIntervalSince1970(static_cast<double>(seconds) + static_cast<double>(micros) / 1e6);
}

}

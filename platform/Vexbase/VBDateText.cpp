/*
 * Converts between dates and UTC text with its own calendar arithmetic. Reading walks the text
 * with a Cursor, checks the ranges and turns the fields into seconds since 1970; writing goes
 * through split, which rounds to milliseconds, refuses years outside 0 to 9999 and yields the
 * fields to print. Divisions that may meet negative values are arranged to round down, so dates
 * before 1970 keep a positive time of day.
 */
#include <Vexbase/VBDateText.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Rounds down to a 400-year block: January of year 0 becomes year -1, block -1, and year 399
    // within it.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year, from 0. The 153/5 step gives the days before a month: April
    // is month 1, (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days. 1970-01-01 lies 719468 days after 0000-03-01, where
    // this count starts, so it comes out as 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

Civil civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters only on the final day
    // of a block: for 146096 it gives 145999 / 365 = 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Reverses the 153/5 step: day 31 gives 157 / 153 = 1, April, and the next line makes it the
    // 1st.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// The month must be 1 to 12, as it indexes the table.
unsigned daysInMonth(int64_t y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// Reads the text from left to right. A read that fails leaves the position where it was, so the
// caller can try another form. It holds only a view, so the text must outlive it.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}
    bool digits(size_t count, int& out)
    {
        if (m_pos + count > m_text.size())
            return false;
        int v = 0;
        for (size_t i = 0; i < count; ++i) {
            char c = m_text[m_pos + i];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        m_pos += count;
        out = v;
        return true;
    }
    bool literal(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool atEnd() const { return m_pos == m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    void skipBlanks()
    {
        while (!atEnd() && m_text[m_pos] == ' ')
            ++m_pos;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

struct Parts {
    Civil civil;
    int hour, minute, second, millis;
};

std::optional<Parts> split(core::Date date)
{
    double t = date.timeIntervalSince1970();
    // Years 0 to 9999 only: the text has four year digits.
    if (!std::isfinite(t) || t < -62167219200.0 || t >= 253402300800.0)
        return std::nullopt;
    // To the nearest millisecond first, so that a time read from text with a fraction writes back the same.
    int64_t totalMillis = std::llround(t * 1000.0);
    // Rounds down, so that millis stays within 0 to 999: -1 ms becomes second -1 and 999 ms.
    int64_t secs = totalMillis >= 0 ? totalMillis / 1000 : -((-totalMillis + 999) / 1000);
    int millis = static_cast<int>(totalMillis - secs * 1000);
    // Checked again because rounding can carry over: 253402300799.9996 passes the first test but
    // rounds to year 10000.
    if (secs < -62167219200 || secs >= 253402300800)
        return std::nullopt;
    // Rounds down as well: second -1 is day -1 with 86399 seconds left, 23:59:59.
    int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    int64_t rem = secs - days * 86400;
    Parts p;
    p.civil = civilFromDays(days);
    p.hour = static_cast<int>(rem / 3600);
    p.minute = static_cast<int>(rem / 60 % 60);
    p.second = static_cast<int>(rem % 60);
    p.millis = millis;
    return p;
}

}

std::optional<core::Date> VBDateText::parse(std::string_view text)
{
    Cursor c(text);
    int year, month, day, hour, minute, second;
    if (!c.digits(4, year) || !c.literal('-') || !c.digits(2, month) || !c.literal('-') || !c.digits(2, day))
        return std::nullopt;
    if (!c.literal('T') && !c.literal(' '))
        return std::nullopt;
    if (!c.digits(2, hour) || !c.literal(':') || !c.digits(2, minute) || !c.literal(':') || !c.digits(2, second))
        return std::nullopt;
    // The month is tested first, since daysInMonth is safe to call only with a valid one.
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    double fraction = 0;
    if (c.literal('.')) {
        double scale = 0.1;
        int digit;
        size_t count = 0;
        while (c.digits(1, digit)) {
            fraction += digit * scale;
            scale /= 10;
            ++count;
        }
        // Takes one to nine digits; a longer fraction is refused, not shortened.
        if (count == 0 || count > 9)
            return std::nullopt;
    }
    c.skipBlanks();
    int offset = 0;
    // Nothing to do for "Z": the offset stays 0, as it does when no zone is given.
    if (c.literal('Z')) {
    } else if (c.peek() == '+' || c.peek() == '-') {
        int sign = c.peek() == '-' ? -1 : 1;
        c.literal(c.peek());
        int hh, mm;
        if (!c.digits(2, hh))
            return std::nullopt;
        // The result is ignored because the colon is optional: "+01:00" and "+0100" read alike.
        c.literal(':');
        if (!c.digits(2, mm) || hh > 23 || mm > 59)
            return std::nullopt;
        offset = sign * (hh * 3600 + mm * 60);
    }
    // Refuses anything left over, including blanks after a zone.
    if (!c.atEnd())
        return std::nullopt;
    int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Local time minus its offset is UTC: 11:35:51 at +01:00 gives 10:35:51.
    double seconds = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offset) + fraction;
    return core::Date::fromTimeIntervalSince1970(seconds);
}

std::optional<std::string> VBDateText::formatSeconds(core::Date date)
{
    std::string out;
    if (!appendSeconds(date, out))
        return std::nullopt;
    return out;
}

bool VBDateText::appendSeconds(core::Date date, std::string& out)
{
    // The fraction is dropped after split has rounded, so 51.9996 seconds is written as 52 but
    // 51.999 as 51.
    auto p = split(date);
    if (!p)
        return false;
    // Written digit by digit: this runs once per entry of a long log's result.
    const size_t at = out.size();
    out += "0000-00-00T00:00:00Z";
    // Fills a field from its last digit backwards, so short values keep leading zeros: 3 in two
    // places gives "03". Positions count from `at`, which leaves earlier text in `out` alone.
    auto put = [&](size_t offset, unsigned value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[at + offset + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, static_cast<unsigned>(p->civil.year), 4);
    put(5, p->civil.month, 2);
    put(8, p->civil.day, 2);
    put(11, static_cast<unsigned>(p->hour), 2);
    put(14, static_cast<unsigned>(p->minute), 2);
    put(17, static_cast<unsigned>(p->second), 2);
    return true;
}

std::optional<std::string> VBDateText::formatPrecise(core::Date date)
{
    auto p = split(date);
    if (!p)
        return std::nullopt;
    if (p->millis == 0)
        return formatSeconds(date);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(p->civil.year),
                  p->civil.month, p->civil.day, p->hour, p->minute, p->second, p->millis);
    return std::string(buf);
}

std::optional<std::string> VBDateText::formatCrashReport(core::Date date)
{
    auto p = split(date);
    if (!p)
        return std::nullopt;
    char buf[80];
    // The zone is fixed text because split has already worked in UTC.
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d.%03d +0000", static_cast<int>(p->civil.year),
                  p->civil.month, p->civil.day, p->hour, p->minute, p->second, p->millis);
    return std::string(buf);
}

/*
 * Reads the current time from the installed clock and writes a date as UTC text, with milliseconds
 * only when they are not zero.
 */
#include <Core/Date.h>

#include <Core/Clock.h>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace core {

Date Date::now() { return Date(Clock::current()->now()); }

std::string Date::iso8601() const
{
    if (!isRepresentable())   // NaN fails both comparisons
        return "invalid date";
    // Floor keeps the fraction positive before 1970: -0.5 becomes second -1 plus 500 ms.
    double whole = std::floor(m_seconds);
    int millis = static_cast<int>(std::lround((m_seconds - whole) * 1000));
    // Rounding can fill the second: 1.9996 gives 1000 ms, carried to second 2.
    if (millis == 1000) {
        whole += 1;
        millis = 0;
    }
    std::time_t t = static_cast<std::time_t>(whole);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[48];
    if (millis)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}

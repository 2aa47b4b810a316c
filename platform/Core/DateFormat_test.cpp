/*
 * Checks that date text and dates convert into each other correctly, with expected values written
 * out by hand instead of computed. Most tests revolve around one instant, 1797849351, which is
 * written in several zones so that a wrong offset shows up as a wrong hour. Formatting is tested
 * first, then round trips through parsing, then refusals, zone precedence, the limits of the year
 * range and ISO 8601. The local zone is state of the whole process, so the one test that needs it
 * changes TZ through a scoped helper that puts it back.
 */
#include <Core/DateFormat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace core;

namespace {

// A quarter second is exact in binary, so results can be compared with EXPECT_EQ, without a
// tolerance.
const Date kMonday = Date::fromTimeIntervalSince1970(1797849351.25);   // 2026-12-21T10:35:51.250Z

// Sets TZ for the scope of a test (POSIX zone strings need no zone database).
class LocalZone {
public:
    // The old value is copied before setenv, because the pointer from getenv may no longer be
    // valid once the environment changes. tzset then makes the C library take up the new zone.
    explicit LocalZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            m_saved = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Runs even when an ASSERT leaves the test early, so later tests see the former zone.
    ~LocalZone()
    {
        // An unset TZ is removed again, not set to an empty string, since the C library treats
        // those two differently.
        if (m_saved)
            ::setenv("TZ", m_saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_saved;
};

}

TEST(DateFormat, FormatsPatternsInUTC)
{
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss.SSS Z", "2026-12-21 10:35:51.250 +0000"},
        {"yyyy-MM-dd-HHmmss", "2026-12-21-103551"},
        {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", "2026-12-21T10:35:51Z"},
        {"EEE MMM d h:mm a", "Mon Dec 21 10:35 AM"},
        {"EEEE, MMMM dd yyyy", "Monday, December 21 2026"},
        {"yy/M/d H:m:s", "26/12/21 10:35:51"},
        {"HH:mm:ss.S|SS|SSSSSS", "10:35:51.2|25|250000"},
        {"'at' HH 'o''clock' ''", "at 10 o'clock '"},
        {"XXX X ZZZZ", "Z Z GMT"},
        {"hh a", "10 AM"},
    };
    // format returns an optional, which equals the expected text only when it holds a value, so an
    // absent result fails here too.
    for (const auto& c : cases)
        EXPECT_EQ(DateFormat(c.pattern).format(kMonday), c.expected) << c.pattern;
    // 10:35:51 plus 2 hours and 29 minutes is 13:04:51, which tests the step from 13 to 01 and
    // from AM to PM.
    EXPECT_EQ(DateFormat("hh:mm a").format(Date::fromTimeIntervalSince1970(1797849351.25 + 2 * 3600 + 60 * 29)),
              "01:04 PM");
    // Before 1970 the seconds must be rounded down, not toward zero: -0.5 is second -1 plus a
    // fraction of 0.5, hence 23:59:59.500 on the previous day.
    EXPECT_EQ(DateFormat("yyyy-MM-dd HH:mm:ss.SSS").format(Date::fromTimeIntervalSince1970(-0.5)),
              "1969-12-31 23:59:59.500");
}

TEST(DateFormat, FixedOffsetsAndTheLocalZone)
{
    auto east = DateFormat::withOffset("yyyy-MM-dd HH:mm Z|ZZZZ|ZZZZZ|XX", 5 * 3600 + 30 * 60);
    EXPECT_EQ(east.format(kMonday), "2026-12-21 16:05 +0530|GMT+05:30|+05:30|+0530");
    // 10:35 less 11 hours is 23:35 of the day before, so the offset must carry into the date as
    // well.
    auto west = DateFormat::withOffset("yyyy-MM-dd HH:mm ZZZZZ", -11 * 3600);
    EXPECT_EQ(west.format(kMonday), "2026-12-20 23:35 -11:00");

    // POSIX zone strings count hours west of UTC as positive, so -3 means UTC+3. 1797345005 is
    // 14:30:05 in UTC and 17:30:05 here.
    LocalZone zone("XYZ-3");   // three hours east of UTC
    DateFormat local("yyyy-MM-dd-HHmmss", DateFormat::Zone::Local);
    EXPECT_EQ(local.format(Date::fromTimeIntervalSince1970(1797345005)), "2026-12-15-173005");
    EXPECT_EQ(local.parse("2026-12-15-173005"), Date::fromTimeIntervalSince1970(1797345005));
    EXPECT_EQ(DateFormat("Z", DateFormat::Zone::Local).format(kMonday), "+0300");
}

TEST(DateFormat, ParsesWhatItFormats)
{
    const char* patterns[] = {
        "yyyy-MM-dd HH:mm:ss.SSS Z", "yyyy-MM-dd-HHmmss",  "yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ",
        "EEE MMM d yyyy h:mm:ss a",  "yyyyMMddHHmmss.SSS", "dd.MM.yy HH:mm:ss.SSS XXX",
    };
    // With yy the years must stay within 1950 to 2049. At the offset of -4:30, 946684800 falls on
    // 31 December 1999, so "99" has to be read as 1999. The .999 date catches a lost millisecond:
    // .998 would be off by 0.001, far more than the tolerance.
    const Date dates[] = {kMonday, Date::fromTimeIntervalSince1970(1709164800.5),   // 2024-02-29T00:00:00.5Z
                         Date::fromTimeIntervalSince1970(946684800), Date::fromTimeIntervalSince1970(1797345005.999)};
    for (const char* pattern : patterns) {
        // Patterns without a zone letter come back right only if parse applies the same offset as
        // format did.
        for (int offset : {0, 3600 * 9, -3600 * 4 - 1800}) {
            auto f = DateFormat::withOffset(pattern, offset);
            for (Date d : dates) {
                auto text = f.format(d);
                // ASSERT, not EXPECT, because the optional is dereferenced just below.
                ASSERT_TRUE(text) << pattern;
                auto back = f.parse(*text);
                ASSERT_TRUE(back) << pattern << " " << *text;
                // Patterns without fractions keep whole seconds.
                double expected = std::string(pattern).find('S') == std::string::npos
                                      ? std::floor(d.timeIntervalSince1970())
                                      : d.timeIntervalSince1970();
                // Doubles of this size lie about 2.4e-7 apart, so a fraction put together from
                // digits may differ in the last bits.
                EXPECT_NEAR(back->timeIntervalSince1970(), expected, 1e-6) << pattern << " " << *text;
            }
        }
    }
}

TEST(DateFormat, ParseRefusesWhatDoesNotMatch)
{
    DateFormat f("yyyy-MM-dd HH:mm:ss");
    const char* bad[] = {
        "",
        "2026-12-21",                  // too short
        "2026-12-21 10:35:51 extra",   // trailing text
        "2026/12/21 10:35:51",         // wrong literal
        "2026-13-01 00:00:00",         // month
        "2026-02-29 00:00:00",         // not a leap year
        "2026-04-31 00:00:00",
        "2026-12-21 24:00:00",
        "2026-12-21 10:60:00",
        "2026-12-21 10:35:60",
        "2026-1-21 10:35:51",          // MM wants two digits
        "20x6-12-21 10:35:51",
        "-026-12-21 10:35:51",
    };
    for (const char* text : bad)
        EXPECT_FALSE(f.parse(text)) << text;
    // The counterpart of the refused 2026-02-29: 2024 is a leap year, so the day exists.
    EXPECT_EQ(f.parse("2024-02-29 00:00:00"), Date::fromTimeIntervalSince1970(1709164800));
    EXPECT_FALSE(DateFormat("h:mm a").parse("13:00 PM"));
    EXPECT_FALSE(DateFormat("MMM").parse("Foo"));
    // A digit run too long for any integer type must be refused, not overflow.
    EXPECT_FALSE(DateFormat("yyyy").parse("123456789012345678901234567890"));
    EXPECT_FALSE(DateFormat("SSSSSSSSSSSSSSSSSSSSSSSS").parse("1"));
}

TEST(DateFormat, ZoneInTheTextWinsOverTheFormatsZone)
{
    // The format's own zone is +01:00, which none of the texts may fall back to. If it won,
    // "12:35:51 +0200" would give 11:35:51 in UTC instead of 10:35:51.
    auto f = DateFormat::withOffset("yyyy-MM-dd HH:mm:ss Z", 3600);
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"2026-12-21 12:35:51 +0200", 1797849351},
        {"2026-12-21 12:35:51 +02:00", 1797849351},
        {"2026-12-21 05:35:51 -05", 1797849351},
        {"2026-12-21 10:35:51 Z", 1797849351},
        {"2026-12-21 10:35:51 GMT", 1797849351},
        {"2026-12-21 11:35:51 GMT+01:00", 1797849351},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.parse(c.text), Date::fromTimeIntervalSince1970(c.expected)) << c.text;
    EXPECT_FALSE(f.parse("2026-12-21 10:35:51 +2500"));
    EXPECT_FALSE(f.parse("2026-12-21 10:35:51 +"));
}

TEST(DateFormat, DatesWithoutTextGiveNone)
{
    DateFormat f("yyyy-MM-dd");
    EXPECT_FALSE(f.format(Date::fromTimeIntervalSince1970(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(f.format(Date::fromTimeIntervalSince1970(std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(f.format(Date::fromTimeIntervalSince1970(1e18)));
    // 253402300799 is the last second of year 9999, so this pair pins the limit from both sides.
    EXPECT_FALSE(f.format(Date::fromTimeIntervalSince1970(253402300799.0 + 1)));   // year 10000
    EXPECT_EQ(f.format(Date::fromTimeIntervalSince1970(253402300799.0)), "9999-12-31");
}

TEST(DateFormat, ISO8601)
{
    // An absent expected value means the text must be refused. A time without a zone is among
    // these: it names no definite instant, and no default is assumed.
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"2026-12-21T10:35:51Z", 1797849351},
        {"2026-12-21T10:35:51.250Z", 1797849351.25},
        {"2026-12-21 10:35:51Z", 1797849351},
        {"2026-12-21T12:35:51+02:00", 1797849351},
        {"2026-12-21T12:35:51+0200", 1797849351},
        {"2026-12-21T10:35:51", std::nullopt},   // no zone
        {"2026-12-21T10:35:51GMT", std::nullopt},
        {"2026-12-21T10:35Z", std::nullopt},
        {"2026-02-30T10:35:51Z", std::nullopt},
        {"2026-12-21T10:35:51Zjunk", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = DateFormat::parseISO8601(c.text);
        if (c.expected) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_NEAR(parsed->timeIntervalSince1970(), *c.expected, 1e-6) << c.text;
        } else {
            EXPECT_FALSE(parsed) << c.text;
        }
    }
    // Exact equality holds only if the text carries both the zone and the quarter second.
    EXPECT_EQ(DateFormat::parseISO8601(kMonday.iso8601()), kMonday);
}

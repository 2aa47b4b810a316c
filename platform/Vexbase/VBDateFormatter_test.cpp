/*
 * Tests the formatter through its public lookup, first writing dates in both forms and reading the
 * crash-report form back, then reading text with various zones and faults.
 */
#include <Vexbase/VBDateFormatter.h>

#include <gtest/gtest.h>
#include <limits>

namespace {
core::Date date(double seconds) { return core::Date::fromTimeIntervalSince1970(seconds); }
}

TEST(VBDateFormatter, FormatsResultAndCrashReportDates)
{
    auto shared = VBDateFormatter::sharedFormatter();
    EXPECT_EQ(shared, VBDateFormatter::sharedFormatter());
    auto result = shared->formatterWithType(0);
    auto crash = shared->formatterWithType(5);
    ASSERT_TRUE(result && crash);
    // 3 stands for any type without a format.
    EXPECT_EQ(shared->formatterWithType(3), nullptr);

    struct Case {
        double seconds;
        const char* resultText;
        const char* crashText;
    };
    // The quarter second is exact in binary, so it can be compared after the round trip; the
    // result form drops it. The date before 1970 needs division that rounds down: -1 is the last
    // second of the previous day.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z", "1970-01-01 00:00:00.000 +0000"},
        {1798108551.25, "2026-12-24T10:35:51Z", "2026-12-24 10:35:51.250 +0000"},
        {951782400, "2000-02-29T00:00:00Z", "2000-02-29 00:00:00.000 +0000"},
        {-1, "1969-12-31T23:59:59Z", "1969-12-31 23:59:59.000 +0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(result->stringFromDate(date(c.seconds)), c.resultText);
        EXPECT_EQ(crash->stringFromDate(date(c.seconds)), c.crashText);
        EXPECT_EQ(crash->dateFromString(c.crashText), date(c.seconds)) << c.crashText;
    }
    EXPECT_EQ(result->stringFromDate(date(std::numeric_limits<double>::infinity())), std::nullopt);
    // Finite, yet beyond 253402300800, the first second of year 10000.
    EXPECT_EQ(result->stringFromDate(date(1e13)), std::nullopt) << "past year 9999";
}

TEST(VBDateFormatter, ReadsDatesWithZonesAndRefusesBadText)
{
    auto f = VBDateFormatter::sharedFormatter()->formatterWithType(0);
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // The first four texts name one instant: 11:35:51 at +01:00 and 05:35:51 at -0500 are both
    // 10:35:51 UTC. Among the refused ones, 2023 has no February 29, and a point needs at least
    // one digit after it.
    const Case cases[] = {
        {"2026-12-24T10:35:51Z", 1798108551},
        {"2026-12-24T10:35:51", 1798108551},
        {"2026-12-24T11:35:51+01:00", 1798108551},
        {"2026-12-24 05:35:51 -0500", 1798108551},
        {"2026-12-24T10:35:51.5Z", 1798108551.5},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2026-12-24T24:00:00Z", std::nullopt},
        {"2026-12-24T10:60:00Z", std::nullopt},
        {"2026-12-24", std::nullopt},
        {"2026-12-24T10:35:51Zjunk", std::nullopt},
        {"2026-12-24T10:35:51.Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = f->dateFromString(c.text);
        if (c.seconds) {
            EXPECT_EQ(got, date(*c.seconds)) << c.text;
        } else {
            EXPECT_EQ(got, std::nullopt) << c.text;
        }
    }
}

/*
 * Checks the typed views over a parsed log line. Each table row is parsed by
 * VBLogLine::lineWithText, then copied into the typed class, whose getters are compared with the
 * row. Fields count from 0 with the date first, so the type is field 1 and the values start at
 * field 2.
 */
#include <Vexbase/VBThermalLogLine.h>
#include <Vexbase/VBUsageLogLine.h>

#include <gtest/gtest.h>

TEST(VBThermalLogLine, ReadsTrapEventsAndTemperature)
{
    struct Case {
        const char* line;
        bool trapEvent, trapEntry;
        float maxTemp;
    };
    // The last row has no field 2: the temperature reads as 0, which is in range, and not as NaN.
    const Case cases[] = {
        {"2026-12-21T10:00:00Z|ThermalUIAlertEnter|41.5", true, true, 41.5f},
        {"2026-12-21T10:00:30Z|ThermalUIAlertExit|39", true, false, 39.0f},
        {"2026-12-21T10:01:00Z|ThermalLevel|37.25", false, false, 37.25f},
        {"2026-12-21T10:01:00Z|ThermalLevel", false, false, 0.0f},
    };
    for (const auto& c : cases) {
        auto line = VBLogLine::lineWithText(c.line);
        ASSERT_TRUE(line) << c.line;
        auto thermal = VBThermalLogLine::initWithLogLine(*line);
        EXPECT_EQ(thermal->isTrapEvent(), c.trapEvent) << c.line;
        EXPECT_EQ(thermal->isTrapEntry(), c.trapEntry) << c.line;
        EXPECT_FLOAT_EQ(thermal->maxTemp(), c.maxTemp) << c.line;
        // The typed object is built from a copy of the base part, so date and fields must match
        // the source line.
        EXPECT_EQ(thermal->date(), line->date()) << "the copy keeps the record";
        EXPECT_EQ(thermal->fields(), line->fields());
    }
}

TEST(VBUsageLogLine, ReadsTimesLevelAndKind)
{
    struct Case {
        const char* line;
        int64_t usage, standby, level;
        bool reset, onPower;
    };
    // The last row stops after the type: the three numbers read as 0, while the kind is still
    // known.
    const Case cases[] = {
        {"2026-12-21T10:00:00Z|1|3600|7200|80", 3600, 7200, 80, false, false},
        {"2026-12-21T10:00:00Z|2|0|0|75", 0, 0, 75, true, false},
        {"2026-12-21T10:00:00Z|3|1209600|1|12", 1209600, 1, 12, false, true},
        {"2026-12-21T10:00:00Z|3", 0, 0, 0, false, true},
    };
    for (const auto& c : cases) {
        auto line = VBLogLine::lineWithText(c.line);
        ASSERT_TRUE(line) << c.line;
        auto usage = VBUsageLogLine::initWithLogLine(*line);
        EXPECT_EQ(usage->usageTime(), c.usage) << c.line;
        EXPECT_EQ(usage->standbyTime(), c.standby) << c.line;
        EXPECT_EQ(usage->batteryLevel(), c.level) << c.line;
        EXPECT_EQ(usage->isReset(), c.reset) << c.line;
        EXPECT_EQ(usage->isOnPower(), c.onPower) << c.line;
    }
}

/*
 * Runs the usage profile check over small fixture logs and compares its result values with ones
 * worked out by hand. Records are written to a fixture watch and the logs closed before the check
 * runs, and only then is its stored data read. Where dates matter the clock is fixed first,
 * because a record dated more than 300 seconds past now is left out of the reset and on-power
 * comparison. The last test covers a cancelled run.
 */
#include <Core/VirtualClock.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-3732/UsageProfileController.h>

namespace {

using Run = DACheckRun<UsageProfileController>;

struct Line {
    double at;
    const char* type;   // "1" usage, "2" reset, "3" on power
    int64_t usage, standby, battery;
};

// Rows fill this by position, so the order matters: the usage length comes before its date, but
// the standby date comes before its length. An absent date is compared as null, which is the
// answer when the log has no on-power record.
struct Expect {
    int64_t lastUsage, lastStandby, lastBattery;
    bool pluggedIn;
    int64_t longestUsage;
    std::optional<double> longestUsageAt;
    int64_t longestUsageBattery;
    std::optional<double> longestStandbyAt;
    int64_t longestStandby, longestStandbyBattery;
};

core::Value dateOrNull(std::optional<double> at)
{
    return at ? core::Value(resultDateText(fixtureDate(*at))) : core::Value::null();
}

}

TEST(UsageProfile, LogsToTheTenKeys)
{
    struct Case {
        const char* name;
        std::vector<Line> lines;
        Expect expect;
    };
    // In the on-power case the usage record's 9000 does not count. The 400 at 20 stays the longest
    // usage although 400 comes again at 40, and the 700 at 30 stays the longest standby, so the
    // first of equal records is kept. The 14-day limit is tried from both sides: 1209600 is passed
    // over, 1209599 is taken.
    const Case cases[] = {
        {"no records", {}, {0, 0, 0, false, 0, std::nullopt, 0, std::nullopt, 0, 0}},
        {"the last record with standby is the last usage",
         {{10, "1", 100, 50, 90}, {20, "1", 200, 60, 80}, {30, "1", 300, 0, 70}},
         {200, 60, 80, false, 0, std::nullopt, 0, std::nullopt, 0, 0}},
        {"usage of 14 days is never the last record",
         {{10, "1", 100, 50, 90}, {20, "1", 1209600, 60, 80}, {30, "1", 1209599, 70, 75}},
         {1209599, 70, 75, false, 0, std::nullopt, 0, std::nullopt, 0, 0}},
        {"longest records come from on-power records only",
         {{10, "1", 9000, 9000, 50}, {20, "3", 400, 100, 40}, {30, "3", 300, 700, 30}, {40, "3", 400, 700, 20}},
         {400, 700, 20, false, 400, 20.0, 40, 30.0, 700, 30}},
        {"on power after a reset in an ordinary past log",
         {{10, "2", 0, 0, 60}, {20, "3", 50, 5, 55}},
         {50, 5, 55, true, 50, 20.0, 55, 20.0, 5, 55}},
        {"a reset after the last on-power record",
         {{10, "3", 50, 5, 55}, {20, "2", 0, 0, 60}},
         {50, 5, 55, false, 50, 10.0, 55, 10.0, 5, 55}},
        {"on power at the same time as the reset is not after it",
         {{10, "2", 0, 0, 60}, {10, "3", 1, 1, 61}},
         {1, 1, 61, false, 1, 10.0, 61, 10.0, 1, 61}},
    };
    // Now is 86400 while the records lie at 10 to 40, so none of them is too late for the
    // comparison.
    core::VirtualTime time(fixtureDate(86400));
    for (const auto& c : cases) {
        DACheckWatch watch;
        for (const auto& line : c.lines)
            watch.record(fixtureDate(line.at), line.type,
                         {std::to_string(line.usage), std::to_string(line.standby), std::to_string(line.battery)});
        watch.closeLogs();
        auto run = Run::run();
        const Expect& e = c.expect;
        EXPECT_EQ(run.status(), 0) << c.name;
        // The whole dictionary is compared, so a missing or an extra key fails as well as a wrong
        // value.
        EXPECT_EQ(run.data(), (core::Dictionary{
                                  {"lastUsageLength", e.lastUsage},
                                  {"lastStandbyLength", e.lastStandby},
                                  {"batteryLevelAfterLastUsage", e.lastBattery},
                                  {"pluggedInAfterLastUsage", e.pluggedIn},
                                  {"longestUsageLength", e.longestUsage},
                                  {"longestUsageDate", dateOrNull(e.longestUsageAt)},
                                  {"batteryLevelAfterLongestUsage", e.longestUsageBattery},
                                  {"longestStandbyDate", dateOrNull(e.longestStandbyAt)},
                                  {"longestStandbyLength", e.longestStandby},
                                  {"batteryLevelAfterLongestStandby", e.longestStandbyBattery},
                              }))
            << c.name;
    }
}

TEST(UsageProfile, RecordsFromTheFutureTakeNoPartInTheOnPowerComparison)
{
    core::VirtualTime time(fixtureDate(1000));
    struct Case {
        double resetAt, onPowerAt;
        bool pluggedIn;
    };
    // With now at 1000 the last accepted date is 1000 + 300 = 1300. In the final row both records
    // are too late, so the answer is false although power came one second after the reset.
    const Case cases[] = {
        {100, 200, true},
        {100, 1000 + 300, true},    // within the tolerance
        {100, 1000 + 301, false},   // an on-power record past the tolerance is not trusted
        {1000 + 301, 1000 + 302, false},
    };
    for (const auto& c : cases) {
        DACheckWatch watch;
        watch.record(fixtureDate(c.resetAt), "2", {"0", "0", "50"});
        watch.record(fixtureDate(c.onPowerAt), "3", {"10", "10", "40"});
        watch.closeLogs();
        auto run = Run::run();
        EXPECT_EQ(run.value("pluggedInAfterLastUsage"), core::Value(c.pluggedIn)) << c.resetAt << " " << c.onPowerAt;
    }
}

TEST(UsageProfile, ACancelledCheckStoresNothing)
{
    DACheckWatch watch;
    watch.record(fixtureDate(0), "1", {"1", "1", "1"});
    watch.closeLogs();
    auto run = Run::run({}, [](UsageProfileController& check) { check.vk_cancel(); });
    // An absent status, not status 0, tells a cancelled run from a finished one.
    EXPECT_EQ(run.status(), std::nullopt);
    EXPECT_TRUE(run.data().empty());
}

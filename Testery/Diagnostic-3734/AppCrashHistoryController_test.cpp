/*
 * Tests the crash history check and its inputs. A fixture registry supplies display names, a
 * fixture watch supplies crash records and the restore date, and a virtual clock fixes the days
 * between restore and now. The tests go from the parameters alone, through the count and rate
 * thresholds, to the grouping by display name and the maker's apps. The registry and clock objects
 * are held in local variables, so that they last for as long as the runs that need them.
 */
#include <Core/VirtualClock.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Common/testing/DAFixtureApps.h>
#include <Testery/Diagnostic-3734/AppCrashHistoryController.h>

namespace {

using Run = DACheckRun<AppCrashHistoryController, AppCrashHistoryInputs>;

// The apps of the fixture watch, by bundle identifier.
class Apps : public DAFixtureApps {
public:
    // Two identifiers share the name Beta to show that counts are joined by name. One app has no
    // display name, and one carries the maker's prefix and so needs the whitelist.
    Apps()
        : DAFixtureApps({
              {"com.example.alpha", true, "Alpha", "1", "1"},
              {"com.example.beta", true, "Beta", "1", "1"},
              {"com.example.beta-lite", true, "Beta", "1", "1"},   // same display name
              {"com.example.nameless", true, std::nullopt, "1", "1"},
              {"com.tamber.clock", true, "Clock", "1", "1"},
          })
    {
    }
};

// Writes the given number of crash records, dated 0, 1, 2 and so on. The bundle identifier has to
// be the fourth of the listed values, where the check's log line looks for it.
void crash(DACheckWatch& watch, const char* type, const std::string& bundleID, int times = 1)
{
    for (int i = 0; i < times; ++i)
        watch.record(fixtureDate(i), type, {"x", "y", "process", bundleID, "crashed"});
}

}

TEST(AppCrashHistory, ParametersAreValidated)
{
    struct Case {
        const char* name;
        core::Dictionary parameters;
        bool valid;
        std::vector<std::string> logIds;
    };
    // Each value here is one past its limit: 51 characters against 50, 101 against 100, and below,
    // eleven crash types against ten.
    std::string fiftyOne(51, 'a');
    std::string longID(101, 'b');
    core::MutableArray eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.append(i);
    const Case cases[] = {
        {"defaults", {}, true, {"109", "288"}},
        {"numbers become their text", {{"crashTypes", core::Array{109, "288"}}}, true, {"109", "288"}},
        {"a whole real", {{"crashTypes", core::Array{115.0}}}, true, {"115"}},
        {"no crash types: nothing is counted", {{"crashTypes", core::MutableArray().build()}}, true, {}},
        {"crash type 0", {{"crashTypes", core::Array{0}}}, false, {}},
        {"a negative crash type", {{"crashTypes", core::Array{-3}}}, false, {}},
        {"a string of 51 characters", {{"crashTypes", core::Array{fiftyOne}}}, false, {}},
        {"eleven crash types", {{"crashTypes", eleven.build()}}, false, {}},
        {"crash types not an array", {{"crashTypes", "109"}}, false, {}},
        {"an identifier of 101 characters", {{"whitelistedAppNames", core::Array{longID}}}, false, {"109", "288"}},
        {"a whitelist holding a number", {{"whitelistedAppNames", core::Array{5}}}, false, {"109", "288"}},
        {"thresholds in bounds", {{"minCrashesToConsider", 100000}, {"avgCrashesToConsider", 0}}, true, {"109", "288"}},
        {"a threshold out of bounds", {{"minCrashesToConsider", 100001}}, false, {"109", "288"}},
        {"a negative threshold", {{"avgCrashesToConsider", -1}}, false, {"109", "288"}},
    };
    for (const auto& c : cases) {
        auto run = Run::validate(c.parameters);
        EXPECT_EQ(run.valid, c.valid) << c.name;
        // A refused case with no expected types is not compared. The refused cases that do name
        // types show that the crash types had already been read when a later parameter failed.
        if (c.valid || !c.logIds.empty()) {
            EXPECT_EQ(run.inputs->logIds(), c.logIds) << c.name;
        }
    }
}

TEST(AppCrashHistory, CrashesPerDaySinceTheRestoreAgainstTheThresholds)
{
    struct Case {
        const char* name;
        std::optional<double> daysSinceRestore;   // absent: the log has no restore date
        int alphaCrashes;
        core::Dictionary parameters;
        int64_t status;
        core::Value apps;
    };
    // The rate is the count divided by the days, cut to a whole number: 1 / 0.5 = 2 passes an
    // average of 0, 1 / 3 gives 0 and does not, and 3 / 2 gives 1. With 0.1 days the rate is high
    // in any case, so those rows turn on the count alone: 3 is not above a minimum of 3, but 4 is.
    // In the last row the records are of type 109 and only 288 is read, so the count is 0.
    const Case cases[] = {
        {"one crash over half a day is two per day", 0.5, 1, {}, -101, core::Array{"Alpha"}},
        {"one crash over three days is none per day", 3, 1, {}, 0, nullptr},
        {"no restore date: nothing is ever reported", std::nullopt, 50, {}, 0, nullptr},
        {"three crashes over two days: 1 per day passes 0", 2, 3, {}, -101, core::Array{"Alpha"}},
        {"the count must be above the minimum", 0.1, 3, {{"minCrashesToConsider", 3}}, 0, nullptr},
        {"the count above the minimum", 0.1, 4, {{"minCrashesToConsider", 3}}, -101, core::Array{"Alpha"}},
        {"the per-day value must be above the average", 1, 5, {{"avgCrashesToConsider", 5}}, 0, nullptr},
        {"only the crash types asked for are counted", 0.1, 5, {{"crashTypes", core::Array{"288"}}}, 0, nullptr},
    };
    Apps apps;
    for (const auto& c : cases) {
        // The clock is set anew for each case, and the restore date is counted back from it, so
        // the number of days does not depend on when the test runs.
        core::VirtualTime time(fixtureDate(1000000));
        DACheckWatch watch;
        std::optional<core::Date> restore;
        if (c.daysSinceRestore)
            restore = time.now().addingTimeInterval(-*c.daysSinceRestore * 86400);
        // Without a restore date no user log entry is written, which leaves the check with 0 days
        // and a rate of 0.
        if (restore)
            watch.userLog(restore);
        crash(watch, "109", "com.example.alpha", c.alphaCrashes);
        watch.closeLogs();
        auto run = Run::run(c.parameters);
        // Stops the test here, since a run with refused parameters would make the comparisons
        // below meaningless.
        ASSERT_TRUE(run.valid) << c.name;
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_EQ(run.value("frequentlyCrashingApps"), c.apps) << c.name;
    }
}

// With a minimum of 1, Beta passes only because its two identifiers are added together to 2. The
// names come out sorted, so Beta stands before Clock.
TEST(AppCrashHistory, CountsByDisplayNameAndLeavesOutTheMakersUnlistedApps)
{
    Apps apps;
    core::VirtualTime time(fixtureDate(1000000));
    struct Case {
        const char* name;
        core::Dictionary parameters;
        core::Value apps;
    };
    const Case cases[] = {
        {"maker's app not listed", {{"minCrashesToConsider", 1}}, core::Array{"Beta"}},
        {"maker's app listed", {{"minCrashesToConsider", 1}, {"whitelistedAppNames", core::Array{"com.tamber.clock"}}},
         core::Array{"Beta", "Clock"}},
    };
    for (const auto& c : cases) {
        DACheckWatch watch;
        // The restore was an hour ago, 1/24 of a day, so two crashes make about 48 per day and the
        // rate decides nothing here.
        watch.userLog(time.now().addingTimeInterval(-3600));
        crash(watch, "109", "com.example.alpha", 1);      // one crash: not above the minimum of 1
        crash(watch, "288", "com.example.beta", 1);       // Beta crashes twice under two identifiers
        crash(watch, "109", "com.example.beta-lite", 1);
        crash(watch, "109", "com.example.nameless", 5);   // no display name: not counted
        crash(watch, "109", "com.example.unknown", 5);    // not in the registry
        crash(watch, "109", "", 5);                       // no bundle identifier
        crash(watch, "109", "com.tamber.clock", 2);
        watch.closeLogs();
        auto run = Run::run(c.parameters);
        EXPECT_EQ(run.status(), -101) << c.name;
        EXPECT_EQ(run.value("frequentlyCrashingApps"), c.apps) << c.name;
    }
}

// The log holds crashes to count, so the empty result comes from the cancel and not from an empty
// log.
TEST(AppCrashHistory, ACancelledCheckStoresNothing)
{
    Apps apps;
    DACheckWatch watch;
    crash(watch, "109", "com.example.alpha", 3);
    watch.closeLogs();
    auto run = Run::run({}, [](AppCrashHistoryController& check) { check.vk_cancel(); });
    EXPECT_EQ(run.status(), std::nullopt);
    EXPECT_TRUE(run.data().empty());
}

// The nine log-reading checks, each run as its own extension process through VKHost on the regular and the
// faulty simulated watch, with the watch's file system seeded from sim/seeds/.
#include "CheckProcess.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace check_process;

namespace {

// Builds the value a check reports for one backup or restore event. The code is a Value and not a
// number so that a case can pass null for an event whose result is not known. Callers compare the
// whole dictionary, so date, engine and code must match together.
core::Dictionary event(const char* date, const char* engine, core::Value code)
{
    return core::Dictionary{{"date", date}, {"engine", engine}, {"code", code}};
}

}

// Each case gets its own fresh root through runCheck, so no check sees what another one left
// behind. The status is compared first, then the case's own function looks into the data.
TEST(LogChecksAcrossProcesses, EveryCheckReportsOnTheRegularWatch)
{
    struct Case {
        int64_t identifier;
        core::Dictionary parameters;
        int64_t status;
        // Called only after the result is known to be there, so these functions use o.result
        // without a check. An ASSERT inside one leaves just that function, and the loop goes on
        // with the next case.
        std::function<void(const Outcome&)> checkData;
    };
    const Case cases[] = {
        {3738, {}, 0, [](const Outcome& o) {
             // The newest event has code 12 and the one a day older has code 0, so the latest
             // event and the latest success must come out as two different records.
             EXPECT_EQ(value(o, "lastBackupEvent"), core::Value(event("2026-12-16T08:00:00Z", "Nimbrel", 12)));
             EXPECT_EQ(value(o, "lastSuccessfulBackupEvent"), core::Value(event("2026-12-15T08:00:00Z", "Melodex", 0)));
         }},
        {3745, {}, 0, [](const Outcome& o) {
             EXPECT_EQ(value(o, "lastBackupRestoreEvent"), core::Value(event("2026-12-16T09:00:00Z", "Melodex", 0)));
         }},
        {3744, {}, -101, [](const Outcome& o) {
             EXPECT_EQ(value(o, "totalTimeInTemperatureWarning"), core::Value(45));
             EXPECT_EQ(value(o, "temperatureWarningCount"), core::Value(1));
             EXPECT_EQ(value(o, "responseCode"), core::Value(1));
             EXPECT_DOUBLE_EQ(value(o, "maxTemperature").doubleValue(), 44.0) << "from the system-wide log";
             EXPECT_EQ(value(o, "thermalMitigationEvents").ifArray()->size(), 1u);
         }},
        {3732, {}, 0, [](const Outcome& o) {
             EXPECT_EQ(value(o, "lastUsageLength"), core::Value(5400));
             EXPECT_EQ(value(o, "lastStandbyLength"), core::Value(20000));
             EXPECT_EQ(value(o, "batteryLevelAfterLastUsage"), core::Value(60));
             EXPECT_EQ(value(o, "pluggedInAfterLastUsage"), core::Value(true)) << "put on power after the reset";
             // The longest values differ from the last ones, 7200 against 5400 and 30000 against
             // 20000, so a check that mixed up the two would fail here.
             EXPECT_EQ(value(o, "longestUsageLength"), core::Value(7200));
             EXPECT_EQ(value(o, "longestUsageDate"), core::Value("2026-12-15T20:00:00Z"));
             EXPECT_EQ(value(o, "longestStandbyLength"), core::Value(30000));
         }},
        {3737, {}, -101, [](const Outcome& o) {
             EXPECT_EQ(value(o, "unsupportedApps"), core::Value(core::Array{"Pryhatch"}));
         }},
        {2386, {}, 0, [](const Outcome& o) {
             // Kept in a local because the loop below walks an array inside this value.
             auto entries = value(o, "entries");
             ASSERT_TRUE(entries.isArray());
             std::vector<std::string> types;
             for (const auto& e : *entries.ifArray())
                 types.push_back(e.ifDictionary()->get("type")->stringValue());
             // Order and repeats both count: type 210 stands at each end, so entries of one type
             // are not merged.
             EXPECT_EQ(types, (std::vector<std::string>{"210", "288", "298", "115", "210"}));
         }},
        {4282,
         {{"bundleIDs", core::Array{"com.example.beta*"}}, {"exceptionCodes", core::Array{"0xdead"}},
          {"minDate", "2026-01-01T00:00:00Z"}, {"maxDate", "2100-01-01T00:00:00Z"}},
         0, [](const Outcome& o) {
             ASSERT_EQ(o.result->files().size(), 1u);
             // The names are compared in order. Panic of 12-18 comes before Weather of 12-17,
             // which fits an order by name but not one from oldest to newest.
             EXPECT_EQ(DAArchiveListing::read(o.result->files()[0]).names(),
                       (std::vector<std::string>{"Panic-2026-12-18-060000.orc", "Weather-2026-12-17-101000.orc"}));
         }},
        {3743, {}, 0, [](const Outcome& o) {
             ASSERT_EQ(o.result->files().size(), 1u);
             auto listing = DAArchiveListing::read(o.result->files()[0]);
             auto names = listing.names();
             ASSERT_EQ(names.size(), 3u) << "the current copy and two archived files";
             // A reverse search from position 0 can match only at the start, so this tests the
             // prefix and leaves the rest of the name open.
             EXPECT_EQ(names[0].rfind("JYArchive/ID_", 0), 0u);
         }},
    };
    for (const auto& c : cases) {
        auto outcome = runCheck("watch-regular", c.identifier, c.parameters);
        // When runCheck gives up waiting it returns an outcome with neither result nor error, and
        // the message then says "no outcome".
        ASSERT_TRUE(outcome.result) << "Diagnostic-" << c.identifier << ": "
                                    << (outcome.error ? outcome.error->description() : "no outcome");
        EXPECT_EQ(outcome.result->statusCode(), c.status) << "Diagnostic-" << c.identifier;
        c.checkData(outcome);
    }
}

// The expected answer depends on the day the test runs, since the same 20 crashes spread over more
// days give a lower rate. The test therefore works out the rate from the clock instead of fixing
// one status.
TEST(LogChecksAcrossProcesses, AppCrashHistoryCountsCrashesPerDaySinceTheRestore)
{
    auto outcome = runCheck("watch-regular", 3734);
    ASSERT_TRUE(outcome.result);
    // 20 crashes of Weather since the restore on 2026-12-14: reported while that is at least one a day.
    double days = (core::Date::now().timeIntervalSince1970() - 1797206400.0) / 86400.0;
    // The first condition covers a clock set at or before the restore, where the division would
    // make no sense. After 8 days 20 / 8 = 2.5 is cut to 2 and the app is reported; after 25 days
    // 0.8 is cut to 0 and it is not.
    bool reported = days > 0 && std::trunc(20 / days) > 0;
    EXPECT_EQ(outcome.result->statusCode(), reported ? -101 : 0);
    EXPECT_EQ(value(outcome, "frequentlyCrashingApps"),
              reported ? core::Value(core::Array{"Weather"}) : core::Value::null());
}

// The same loop as for the regular watch, with a seed whose logs lead to warnings, failures or
// nothing to report. What matters here is that each check still ends with a result and a definite
// status.
TEST(LogChecksAcrossProcesses, EveryCheckCopesWithTheFaultyWatch)
{
    struct Case {
        int64_t identifier;
        core::Dictionary parameters;
        int64_t status;
        std::function<void(const Outcome&)> checkData;
    };
    const Case cases[] = {
        {3738, {}, -102, [](const Outcome& o) {
             EXPECT_EQ(value(o, "lastBackupEvent"), core::Value(event("2026-12-14T11:00:00Z", "Nimbrel", core::Value::null())))
                 << "a backup without result is the latest, and no success: its code is not known";
             // Null is more than a missing key: value() gives "<missing>" for a key that is not in
             // the data, so this also proves that the check reported the key.
             EXPECT_EQ(value(o, "lastSuccessfulBackupEvent"), core::Value::null());
         }},
        {3745, {}, -102, [](const Outcome& o) {
             EXPECT_EQ(value(o, "lastSuccessfulBackupRestoreEvent"), core::Value::null());
         }},
        {3744, {}, -102, [](const Outcome& o) {
             EXPECT_EQ(value(o, "responseCode"), core::Value(2));
             EXPECT_EQ(value(o, "temperatureWarningCount"), core::Value(3));
             EXPECT_EQ(value(o, "totalTimeInTemperatureWarning"), core::Value(600));
             EXPECT_DOUBLE_EQ(value(o, "maxTemperature").doubleValue(), 53.5);
         }},
        {3732, {}, 0, [](const Outcome& o) {
             // A length falls back to the number 0, while the date next to it is null.
             EXPECT_EQ(value(o, "lastUsageLength"), core::Value(0));
             EXPECT_EQ(value(o, "longestUsageDate"), core::Value::null());
             EXPECT_EQ(value(o, "pluggedInAfterLastUsage"), core::Value(false));
         }},
        {3734, {}, 0, [](const Outcome& o) {
             EXPECT_EQ(value(o, "frequentlyCrashingApps"), core::Value::null()) << "no restore date, no known app";
         }},
        {3737, {}, 0, [](const Outcome& o) { EXPECT_EQ(value(o, "unsupportedApps"), core::Value::null()); }},
        {2386, {}, 0, [](const Outcome& o) {
             auto entries = value(o, "entries");
             ASSERT_TRUE(entries.isArray());
             ASSERT_EQ(entries.ifArray()->size(), 2u);
             // An entry's details sit in a dictionary of their own under "fields". It is copied
             // out here so that both lookups below can use it.
             auto reaper = *(*entries.ifArray())[0].ifDictionary()->get("fields")->ifDictionary();
             EXPECT_EQ(reaper.get("largestActiveProcessName"), core::Value::null());
             // A list without members stays an empty array, unlike the name above, which is null.
             EXPECT_EQ(reaper.get("killedProcesses"), core::Value(core::Array{}));
         }},
        {4282, {{"bundleIDs", core::Array{}}, {"exceptionCodes", core::Array{}}}, -1,
         [](const Outcome& o) { EXPECT_TRUE(o.result->files().empty()); }},
        {3743, {}, -909, [](const Outcome& o) { EXPECT_TRUE(o.result->files().empty()); }},
    };
    for (const auto& c : cases) {
        auto outcome = runCheck("watch-faulty", c.identifier, c.parameters);
        ASSERT_TRUE(outcome.result) << "Diagnostic-" << c.identifier << ": "
                                    << (outcome.error ? outcome.error->description() : "no outcome");
        EXPECT_EQ(outcome.result->statusCode(), c.status) << "Diagnostic-" << c.identifier;
        c.checkData(outcome);
    }
}

// A refusal differs from a check that ran and failed: the host gets an error and no result at all,
// so there is no status code to compare.
TEST(LogChecksAcrossProcesses, InvalidParametersAreRefusedByTheExtension)
{
    struct Case {
        int64_t identifier;
        core::Dictionary parameters;
    };
    // The first case leaves out exceptionCodes altogether. With both lists present but empty, the
    // faulty watch test gets a result with status -1, so absent and empty are not the same.
    const Case cases[] = {
        {4282, {{"bundleIDs", core::Array{}}}},
        {2386, {{"includeTypes", core::Array{109, 999}}}},
        {3734, {{"crashTypes", core::Array{0}}}},
    };
    for (const auto& c : cases) {
        auto outcome = runCheck("watch-regular", c.identifier, c.parameters);
        EXPECT_EQ(outcome.result, nullptr) << c.identifier;
        // Fatal, unlike the line above, because the error is dereferenced next.
        ASSERT_NE(outcome.error, nullptr) << c.identifier;
        EXPECT_EQ(outcome.error->code(), VKErrorInvalidInputs) << c.identifier;
    }
}

// Three kinds of unreadable log are tried against seven checks, 21 runs in all, and each must end
// with the same status and no data.
TEST(LogChecksAcrossProcesses, AGeneralLogThatCannotBeReadFailsEveryLogCheck)
{
    namespace fs = std::filesystem;
    // The user's general log replaced by something that is there but is no readable file. A FIFO would hold a
    // reader that waits for a writer forever; the check must neither wait nor pass.
    const std::pair<const char*, std::function<void(const fs::path&)>> plants[] = {
        {"a FIFO", [](const fs::path& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0); }},
        {"a folder", [](const fs::path& log) { fs::create_directory(log); }},
        {"a link out of the root", [](const fs::path& log) { fs::create_symlink("/etc/hostname", log); }},
    };
    for (const auto& [what, plant] : plants) {
        for (int64_t identifier : {2386, 3734, 3737, 3738, 3745, 3744, 3732}) {
            // The init-capture gives the lambda a named reference to the structured binding, which
            // C++17 does not let a lambda capture directly. The reference stays valid because
            // runCheck calls the function before it returns.
            auto outcome = runCheck("watch-regular", identifier, {}, [&, &plant = plant](const std::string& root) {
                fs::path log = fs::path(root) / "var/mobile/log/support/general.log";
                // The seeded log has to go first, since none of the three calls that make the
                // replacement would overwrite an existing file.
                fs::remove(log);
                plant(log);
            });
            ASSERT_TRUE(outcome.result) << "Diagnostic-" << identifier << " with " << what << ": "
                                        << (outcome.error ? outcome.error->description() : "no outcome");
            EXPECT_EQ(outcome.result->statusCode(), -910) << "Diagnostic-" << identifier << " with " << what;
            // Nothing found elsewhere may be passed on as if it were a full answer.
            EXPECT_TRUE(outcome.result->data().empty()) << "Diagnostic-" << identifier;
        }
    }
}


/*
 * Checks the unclean shutdown history from its parameters to its finished entries. The parameter
 * tests call the inputs class directly or through Run::validate, so no log is needed. The others
 * first write records to a DACheckWatch, then run the whole check and compare its status, its
 * "entries" value or its log messages. The record table pairs one record with the exact fields
 * expected of it, and the later tests cover selection, order, cancelling and the limit on log
 * lines.
 */
#include <Core/Log.h>
#include <algorithm>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryController.h>

namespace {

using Run = DACheckRun<UncleanShutdownHistoryController, UncleanShutdownHistoryInputs>;
using Strings = std::set<std::string>;

// The allowed sets are written out again here instead of being read from the inputs class, so that
// a change to either set there makes these tests fail.
const Strings kAllTypes = {"109", "110", "115", "210", "288", "298"};
const Strings kAllProcesses = {"Lobbor", "claimd", "dunmord"};

}

TEST(UncleanShutdownHistory, ParametersSelectTypesAndProcesses)
{
    // The sets are compared even when `valid` is false, because a failed validation still leaves
    // usable sets behind. Each text in `logged` must turn up in the log; further messages do not
    // fail the case.
    struct Case {
        const char* name;
        core::Dictionary parameters;
        bool valid;
        Strings types;
        Strings processes;
        std::vector<std::string> logged;
    };
    // The length is checked before duplicates fall together: the seven-element case names only six
    // different types, yet 7 is over the limit of 6 and the whole list is given up. A bad element
    // costs only itself: {109, 999} keeps "109", reports 999 and fails validation. When nothing is
    // kept, as with {""}, the full allowed set comes back, still with a failure.
    const Case cases[] = {
        {"no parameters", {}, true, kAllTypes, kAllProcesses, {}},
        {"a number and a string", {{"includeTypes", core::Array{109, "288"}}}, true, {"109", "288"}, kAllProcesses, {}},
        {"an empty array selects all", {{"includeTypes", core::Array{}}}, true, kAllTypes, kAllProcesses, {}},
        {"seven elements, all allowed", {{"includeTypes", core::Array{109, 110, 115, 210, 288, 298, 109}}}, false,
         kAllTypes, kAllProcesses, {"Parameter has too many elements: 7"}},
        {"one outside the allowed set", {{"includeTypes", core::Array{109, 999}}}, false, {"109"}, kAllProcesses,
         {"Value is not part of the whitelisted set: 999"}},
        {"not an array", {{"includeProcessNames", "Lobbor"}}, false, kAllTypes, kAllProcesses,
         {"Parameter is not an array: string"}},
        {"a dictionary element",
         {{"includeProcessNames", core::Array{"claimd", core::Dictionary{}}}}, false, kAllTypes, {"claimd"},
         {"Value is not a string or number: dictionary", "Value is not part of the whitelisted set: <null>"}},
        {"an empty string", {{"includeProcessNames", core::Array{""}}}, false, kAllTypes, kAllProcesses,
         {"Value is not part of the whitelisted set: "}},
        {"four process names", {{"includeProcessNames", core::Array{"Lobbor", "claimd", "dunmord", "Lobbor"}}}, false,
         kAllTypes, kAllProcesses, {"Parameter has too many elements: 4"}},
    };
    for (const auto& c : cases) {
        // The capture has to exist before validation runs, since that is when the messages are
        // logged.
        core::LogCapture capture;
        auto run = Run::validate(c.parameters);
        EXPECT_EQ(run.valid, c.valid) << c.name;
        EXPECT_EQ(run.inputs->logTypesIds(), c.types) << c.name;
        EXPECT_EQ(run.inputs->processNames(), c.processes) << c.name;
        for (const auto& text : c.logged)
            EXPECT_TRUE(capture.contains(text)) << c.name << ": " << text;
    }
}

TEST(UncleanShutdownHistory, InvalidParametersReportTheCheckDomainAndCode)
{
    // With only "a" allowed, "x" is rejected and nothing is left, so the returned set is the
    // allowed one. The error must be set all the same: the set alone does not tell a caller that
    // the value was bad.
    UncleanShutdownHistoryInputs inputs;
    core::ErrorPtr error;
    auto set = inputs._generateSanitizedStringSetFromArray(core::Value(core::Array{"x"}), {"a"}, 3, &error);
    EXPECT_EQ(set, Strings{"a"});
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), "com.tamber.Testery.Diagnostic-2386");
    EXPECT_EQ(error->code(), -912);
    EXPECT_TRUE(error->userInfo().empty());
}

TEST(UncleanShutdownHistory, RecordsToEntries)
{
    // A null `entryFields` differs from an empty dictionary: null means that the record gives no
    // entry at all, while the two panic types give an entry whose fields are empty.
    struct Case {
        const char* name;
        const char* type;
        std::vector<std::string> fields;   // field 2 onwards
        core::Value entryFields;            // null: no entry
    };
    // Absent crash fields come out as empty strings, but an absent state or reason of a kill is
    // null. In the memory-pressure case the list splits at ";" into three parts: claimd has all
    // three pieces, Maps is dropped as unlisted, and dunmord has no "+" and so gets two nulls. Its
    // byte total, 123456789012, does not fit in 32 bits, which guards the field against narrowing.
    // An unlisted largest process gives null but keeps the entry, whereas an unlisted crash or
    // stackdump process drops it.
    const Case cases[] = {
        {"crash of a listed process", "109", {"a", "b", "Lobbor", "com.tamber.lobbor", "SIGSEGV"},
         core::Dictionary{{"processName", "Lobbor"}, {"bundleId", "com.tamber.lobbor"}, {"description", "SIGSEGV"}}},
        {"crash of another process", "109", {"a", "b", "Weather", "com.example.weather", "SIGSEGV"}, nullptr},
        {"crash with missing fields", "109", {"a", "b", "claimd"},
         core::Dictionary{{"processName", "claimd"}, {"bundleId", ""}, {"description", ""}}},
        {"legacy panic", "110", {"anything"}, core::Dictionary{}},
        {"panic", "210", {}, core::Dictionary{}},
        {"power-management reset", "115", {"x", "3", "1", "7", "2", "F1;F2"},
         core::Dictionary{{"resetCount", 3}, {"failCount", 1}, {"bootStage", 7}, {"bootApp", 2},
                          {"bootFaults", core::Array{"F1", "F2"}}}},
        {"reset with empty boot faults", "115", {"x", "3", "1", "7", "2", ""},
         core::Dictionary{{"resetCount", 3}, {"failCount", 1}, {"bootStage", 7}, {"bootApp", 2},
                          {"bootFaults", core::Array{}}}},
        {"stackdump of a listed process", "288", {"a", "b", "dunmord", "com.tamber.dunmord", "watchdog", "0x8badf00d;0x1"},
         core::Dictionary{{"userAppName", "dunmord"}, {"bundleId", "com.tamber.dunmord"}, {"reason", "watchdog"},
                          {"exceptionCodes", core::Array{"0x8badf00d", "0x1"}}}},
        {"stackdump without codes", "288", {"a", "b", "dunmord", "id", "why", ""},
         core::Dictionary{{"userAppName", "dunmord"}, {"bundleId", "id"}, {"reason", "why"},
                          {"exceptionCodes", core::Array{}}}},
        {"stackdump of another process", "288", {"a", "b", "Maps", "id", "why", ""}, nullptr},
        {"memory-pressure kill", "298", {"x", "Lobbor", "claimd+frozen+pressure;Maps+active+pressure;dunmord", "123456789012"},
         core::Dictionary{{"largestActiveProcessName", "Lobbor"}, {"totalWiredBytes", int64_t(123456789012)},
                          {"killedProcesses",
                           core::Array{core::Dictionary{{"processName", "claimd"}, {"state", "frozen"}, {"reason", "pressure"}},
                                       core::Dictionary{{"processName", "dunmord"}, {"state", nullptr},
                                                        {"reason", nullptr}}}}}},
        {"memory-pressure kill of unlisted processes", "298", {"x", "Maps", "", "5"},
         core::Dictionary{{"largestActiveProcessName", nullptr}, {"totalWiredBytes", 5},
                          {"killedProcesses", core::Array{}}}},
    };
    for (const auto& c : cases) {
        DACheckWatch watch;
        watch.record(fixtureDate(0), c.type, c.fields);
        // Type 141 is outside the allowed types, so this second record must never add an entry,
        // whatever the case expects of the first.
        watch.record(fixtureDate(1), "141", {"not asked for"});
        watch.closeLogs();
        auto run = Run::run();
        EXPECT_EQ(run.status(), 0) << c.name;
        // The whole array is compared, so a surplus entry fails a case just as a missing or wrong
        // one does. It stays empty for a record that should give none.
        core::Array expected;
        if (!c.entryFields.isNull())
            expected = core::Array{core::Dictionary{
                {"timestamp", resultDateText(fixtureDate(0))}, {"type", c.type}, {"fields", c.entryFields}}};
        EXPECT_EQ(run.value("entries"), core::Value(expected)) << c.name;
    }
}

TEST(UncleanShutdownHistory, OnlyTheSelectedTypesAndProcessesGiveEntriesInLogOrder)
{
    // Five records go in and two may come out. The 210 record has an unselected type, the Lobbor
    // crash an unselected process, and the raw line has month 13, day 45 and hour 99. That leaves
    // the claimd crash and then the 110 record, which names no process and so is not held back by
    // the process selection.
    DACheckWatch watch;
    watch.record(fixtureDate(0), "210", {});
    watch.record(fixtureDate(1), "109", {"a", "b", "claimd", "id", "boom"});
    watch.record(fixtureDate(2), "109", {"a", "b", "Lobbor", "id", "boom"});
    watch.record(fixtureDate(3), "110", {});
    watch.userLog().writeRawLine("2025-13-45T99:00:00Z|109|a|b|claimd");   // unreadable date: skipped
    watch.closeLogs();
    // One type is given as a string and the other as a number, since both forms must select.
    auto run = Run::run({{"includeTypes", core::Array{"109", 110}}, {"includeProcessNames", core::Array{"claimd"}}});
    ASSERT_TRUE(run.valid);
    auto entries = run.value("entries");
    ASSERT_TRUE(entries.isArray());
    ASSERT_EQ(entries.ifArray()->size(), 2u);
    EXPECT_EQ((*entries.ifArray())[0].ifDictionary()->get("type"), core::Value("109"));
    EXPECT_EQ((*entries.ifArray())[1].ifDictionary()->get("type"), core::Value("110"));
}

TEST(UncleanShutdownHistory, EmptyLogPassesWithNoEntriesAndACancelStoresNothing)
{
    DACheckWatch watch;
    auto run = Run::run();
    EXPECT_EQ(run.status(), 0);
    EXPECT_EQ(run.value("entries"), core::Value(core::Array{}));

    // The callback cancels the check, after which neither a status nor any data may be stored; an
    // empty log, by contrast, ends with status 0 and an empty array.
    auto cancelled = Run::run({}, [](UncleanShutdownHistoryController& check) { check.vk_cancel(); });
    EXPECT_EQ(cancelled.status(), std::nullopt);
    EXPECT_TRUE(cancelled.data().empty());
}

TEST(UncleanShutdownHistory, ALongLogsKillsAreCountedNotLoggedOneByOne)
{
    // Each of the 1000 records holds three kills, one of the followed dunmord and two of other
    // processes. The dunmord kills give 100 single lines and 1000 - 100 = 900 counted ones; Maps
    // and Mail give 2 * 1000 = 2000 that are only counted.
    DACheckWatch watch;
    for (int i = 0; i < 1000; ++i)
        watch.record(fixtureDate(i), "298", {"x", "Maps", "Maps+running+memorylimit;dunmord+suspended+memorylimit;Mail+running+vm", "5"});
    watch.closeLogs();
    core::LogCapture capture;
    auto run = Run::run();
    ASSERT_EQ(run.status(), 0);
    ASSERT_EQ(run.value("entries").ifArray()->size(), 1000u) << "every record still gives its entry";
    auto texts = capture.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "killed process: dunmord, suspended, memorylimit"), 100)
        << "the first kills of a followed process are written one by one";
    // The prefix ends in a colon and a space, so it does not match the two summary lines, which
    // begin "killed processes". A total equal to the dunmord count above proves that no other
    // process got a line.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.rfind("killed process: ", 0) == 0; }),
              100)
        << "none for the other processes";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "killed processes not written one by one: 900"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "killed processes of other processes: 2000"), 1);
}

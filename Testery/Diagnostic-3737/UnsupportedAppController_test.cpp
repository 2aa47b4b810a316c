/*
 * Checks which log records make the unsupported app check report a name. Each case writes its
 * records, closes the logs, runs the check and compares status and names; the cases cover short
 * records, letter case, repeats and record types that are not read.
 */
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-3737/UnsupportedAppController.h>

namespace {

using Run = DACheckRun<UnsupportedAppController>;

// The list begins at field 2, so its third entry is field 4, the process name.
struct Line {
    const char* type;
    std::vector<std::string> fields;   // field 2 onwards
};

}

TEST(UnsupportedApps, RecordsToStatusAndNames)
{
    struct Case {
        const char* name;
        std::vector<Line> lines;
        int64_t status;
        core::Value apps;
    };
    // Two listed values make four fields, 0 to 3, so there is no field 4 to compare. In the
    // sorting case Installer is recorded twice and reported once, and Pryhatch comes before the
    // longer Pryhatch_.
    const Case cases[] = {
        {"empty log", {}, 0, nullptr},
        {"a supported app", {{"109", {"a", "b", "Weather", "com.example.weather"}}}, 0, nullptr},
        {"field 4 names Pryhatch", {{"109", {"a", "b", "Pryhatch"}}}, -101, core::Array{"Pryhatch"}},
        {"a record with exactly four fields", {{"109", {"a", "b"}}, {"288", {"Pryhatch"}}}, 0, nullptr},
        {"case matters", {{"298", {"a", "b", "pryhatch"}}, {"298", {"a", "b", "INSTALLER"}}}, 0, nullptr},
        {"each name once, sorted",
         {{"288", {"a", "b", "Pryhatch_"}}, {"116", {"a", "b", "Installer"}}, {"109", {"a", "b", "Pryhatch"}},
          {"298", {"a", "b", "Installer"}}},
         -101, core::Array{"Installer", "Pryhatch", "Pryhatch_"}},
        {"records of other types are not read", {{"210", {"a", "b", "Installer"}}, {"115", {"a", "b", "Pryhatch"}}}, 0,
         nullptr},
    };
    for (const auto& c : cases) {
        DACheckWatch watch;
        // Raised by one for each record, so the records are dated in the order listed.
        double at = 0;
        for (const auto& line : c.lines)
            watch.record(fixtureDate(at++), line.type, line.fields);
        watch.closeLogs();
        auto run = Run::run();
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_EQ(run.value("unsupportedApps"), c.apps) << c.name;
    }
}

TEST(UnsupportedApps, ACancelledCheckStoresNothing)
{
    DACheckWatch watch;
    watch.record(fixtureDate(0), "109", {"a", "b", "Pryhatch"});
    watch.closeLogs();
    auto run = Run::run({}, [](UnsupportedAppController& check) { check.vk_cancel(); });
    EXPECT_EQ(run.status(), std::nullopt);
    EXPECT_TRUE(run.data().empty());
}

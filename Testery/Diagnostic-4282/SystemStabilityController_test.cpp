/*
 * Runs the whole check against a fixture watch: parameters go in, and the status, the archived
 * names and the log lines come out. Reports sets up a crash-report folder with installed apps, and
 * most tests pin the clock to kNow so that report ages and window ends are exact. Validation is
 * tested first by itself, then selection, limits, failures and cancellation through complete runs.
 * Reports must live as long as the run, because it owns the watch and the shared report list that
 * the controller reads.
 */
#include <Core/Log.h>
#include <Core/VirtualClock.h>
#include <Services/CrashReportList.h>
#include <Testery/Common/testing/DAArchiveListing.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Common/testing/DAFixtureApps.h>
#include <Testery/Diagnostic-4282/SystemStabilityController.h>
#include <Vexbase/VBMutableArchive.h>
#include <filesystem>

using services::CrashReportList;

namespace {

using Run = DACheckRun<SystemStabilityController, SystemStabilityInputs>;

// Day 30 of the fixture time.
const double kNow = 86400 * 30;   // fixture seconds of "now"

// Both keys are present even when empty, because validation refuses parameters that lack either
// one.
core::Dictionary parameters(core::Array bundleIDs = {}, core::Array codes = {})
{
    return core::Dictionary{{"bundleIDs", bundleIDs}, {"exceptionCodes", codes}};
}

core::Dictionary with(core::Dictionary base, const std::string& key, core::Value value)
{
    // Works on a mutable copy, so the base dictionary can be reused by other rows.
    core::MutableDictionary d(base);
    d.set(key, std::move(value));
    return d.build();
}

std::string crashDateText(core::Date date)
{
    // This has to produce the format that the report reader parses. Otherwise the crash time would
    // be absent and the file's modification time would decide the window.
    return VBDateFormatter::sharedFormatter()->formatterWithType(5)->stringFromDate(date).value_or("");
}

// The crash-report folder of the fixture watch, and the apps installed on it.
class Reports {
public:
    Reports()
    {
        // A fresh list for each fixture keeps settings such as "unavailable" from reaching the
        // next one. The watch member is already constructed when this body runs, so the folder is
        // made on it.
        CrashReportList::setShared(CrashReportList::create());
        core::WatchFileSystem::makeDirectories(CrashReportList::kDefaultWatchFolder);
    }
    ~Reports() { CrashReportList::setShared(nullptr); }

    // An app crash report of the installed version, `daysAgo` before now.
    void appCrash(const std::string& name, const std::string& bundleID, double daysAgo,
                  const std::string& codes = "0x0", const std::string& version = "")
    {
        std::string v = version;
        // By default the version is one that the installed app matches: "1.2.0 (34)" shortens to
        // bundle version "1.2" and short version "34", the weather app's values. A test of the
        // version rule passes its own text.
        if (v.empty())
            v = bundleID == "com.example.weather" ? "1.2.0 (34)" : bundleID == "com.example.maps" ? "7 (7)" : "1 (1)";
        // The lines follow the order the reader needs, with the header first and "Thread" last. A
        // negative daysAgo gives a crash time after now.
        write(name, R"({"report_type": "109", "bundleID": ")" + bundleID + "\"}\n" +
                        "Date/Time:       " + crashDateText(fixtureDate(kNow - daysAgo * 86400)) + "\n" +
                        "Exception Codes: " + codes + "\n" + "Version:         " + v + "\n" + "Thread 0 Crashed:\n");
    }
    void write(const std::string& name, const std::string& contents)
    {
        watch.writeFile(std::string(CrashReportList::kDefaultWatchFolder) + "/" + name, contents);
    }

    DACheckWatch watch;
    DAFixtureApps apps{
        {"com.example.weather", true, "Weather", "34", "1.2"},
        {"com.example.maps", true, "Maps", "7", "7"},
        {"com.other.app", true, "Other", "1", "1"},
    };
};

std::vector<std::string> archivedNames(const Run& run)
{
    // A marker name makes the comparison fail readably when there is no archive, instead of
    // indexing an empty list.
    if (run.files().size() != 1)
        return {"<no single file>"};
    auto listing = DAArchiveListing::read(run.files()[0]);
    EXPECT_TRUE(listing.ok);
    return listing.names();
}

}

TEST(SystemStability, ParametersAreValidated)
{
    core::VirtualTime time(fixtureDate(kNow));
    struct Case {
        const char* name;
        core::Dictionary parameters;
        bool valid;
    };
    // The upper bound of maxLogs is accepted at 10000 and refused at 10001. Bundle identifiers and
    // codes of the wrong kind make the parameters invalid, whereas unusable dates do not.
    const Case cases[] = {
        {"empty arrays", parameters(), true},
        {"bundleIDs missing", core::Dictionary{{"exceptionCodes", core::Array{}}}, false},
        {"exceptionCodes missing", core::Dictionary{{"bundleIDs", core::Array{}}}, false},
        {"bundleIDs not an array", with(parameters(), "bundleIDs", "com.example.*"), false},
        {"a non-string bundle identifier", parameters(core::Array{"a", 5}), false},
        {"a non-string exception code", parameters({}, core::Array{core::Value(core::Array{})}), false},
        {"maxLogs at its bounds", with(parameters(), "maxLogs", 10000), true},
        {"maxLogs out of bounds", with(parameters(), "maxLogs", 10001), false},
        {"maxLogs negative", with(parameters(), "maxLogs", -1), false},
        {"unreadable dates never fail", with(with(parameters(), "minDate", "soon"), "maxDate", 7), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run::validate(c.parameters).valid, c.valid) << c.name;

    // An entry ending in "*" becomes a prefix without the star, so "*" alone becomes the empty
    // prefix. The empty entry does not appear among the exact identifiers.
    auto run = Run::validate(parameters(core::Array{"com.example.*", "com.other.app", "*", ""}, core::Array{"0x2"}));
    ASSERT_TRUE(run.valid);
    const auto& blacklist = *run.inputs->blacklist();
    EXPECT_EQ(*blacklist.prefixBundleIDs, (std::set<std::string>{"com.example.", ""}));
    EXPECT_EQ(*blacklist.exactBundleIDs, (std::set<std::string>{"com.other.app"}));
    EXPECT_EQ(*blacklist.exceptions, (std::set<std::string>{"0x2"}));
}

TEST(SystemStability, DateWindow)
{
    core::VirtualTime time(fixtureDate(kNow));
    const core::Date now = fixtureDate(kNow);
    // 1209600 seconds are 14 days, the window's default length.
    const core::Date defaultMin = now.addingTimeInterval(-1209600);
    struct Case {
        const char* name;
        core::Dictionary extra;
        std::optional<core::Date> min, max;
        std::vector<std::string> logged = {};   // lines that must be logged
    };
    // minDate can only move the start back: one day ago lies after the default start and is
    // ignored, 30 days ago is taken. A string that cannot be parsed removes its end of the window,
    // while a value of another kind keeps the default.
    const Case cases[] = {
        {"defaults", {}, defaultMin, now},
        {"a later minDate is ignored", {{"minDate", resultDateText(now.addingTimeInterval(-86400))}}, defaultMin, now},
        {"an earlier minDate widens the window", {{"minDate", resultDateText(now.addingTimeInterval(-30 * 86400))}},
         now.addingTimeInterval(-30 * 86400), now},
        {"maxDate replaces now", {{"maxDate", resultDateText(now.addingTimeInterval(-3600))}}, defaultMin,
         now.addingTimeInterval(-3600)},
        {"unparsable strings open both ends, saying so", {{"minDate", "last week"}, {"maxDate", "today"}}, std::nullopt,
         std::nullopt,
         {"[minDate] is not a date; the window has no start: last week",
          "[maxDate] is not a date; the window has no end: today"}},
        {"dates that are not strings keep the defaults", {{"minDate", 5}, {"maxDate", core::Array{}}}, defaultMin, now},
    };
    for (const auto& c : cases) {
        core::MutableDictionary p(parameters());
        p.addEntries(c.extra);
        // The capture has to exist before validation, which is where the date messages are logged.
        core::LogCapture capture;
        auto run = Run::validate(p.build());
        ASSERT_TRUE(run.valid) << c.name;
        EXPECT_EQ(run.inputs->minDate(), c.min) << c.name;
        EXPECT_EQ(run.inputs->maxDate(), c.max) << c.name;
        auto texts = capture.texts();
        for (const auto& line : c.logged)
            EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << c.name << ": " << line;
    }
}

TEST(SystemStability, SelectsReportsByWindowBlacklistAndVersion)
{
    core::VirtualTime time(fixtureDate(kNow));
    Reports reports;
    // The one plain match: crash one day ago, installed version, no excluding entry.
    reports.appCrash("01-weather.orc", "com.example.weather", 1);
    // Twenty days ago lies before the 14-day default start.
    reports.appCrash("02-old.orc", "com.example.weather", 20);                          // before the window
    reports.appCrash("03-maps-codes.orc", "com.example.maps", 2, "0x1, 0x2");           // excluded by code 0x2
    reports.appCrash("04-other.orc", "com.other.app", 2);                               // excluded exactly
    // "com.example.maps" and "com.examplex." differ at the twelfth character, "." against "x", so
    // a near miss must not count as a prefix.
    reports.appCrash("05-example-prefix.orc", "com.example.maps", 3);                   // kept: prefix is com.examplex.
    // The app is installed, but as 1.2 (34), so this report comes from another version.
    reports.appCrash("06-old-version.orc", "com.example.weather", 1, "0x0", "1.1 (33)");
    reports.appCrash("07-not-installed.orc", "com.example.gone", 1);
    reports.write("08-panic.orc", R"({"report_type": "210"})" "\n");                   // no crash time: file date
    reports.write("09-garbage.orc", "\x01\x02 not a report\n");
    // Its contents would qualify; the name alone keeps it out.
    reports.appCrash("10-synced.orc.synced", "com.example.weather", 1);
    reports.appCrash("11-future.orc", "com.example.weather", -1);                       // after maxDate

    // The "*" entry shows that an empty prefix excludes nothing: were it to match, neither
    // expected report would survive.
    auto run = Run::run(parameters(core::Array{"com.other.app", "com.examplex.*", "*"}, core::Array{"0x2"}));
    ASSERT_TRUE(run.valid);
    EXPECT_EQ(run.status(), 0);
    // The panic has no crash time; its file was written just now (real time), outside the fixture window.
    EXPECT_EQ(archivedNames(run), (std::vector<std::string>{"01-weather.orc", "05-example-prefix.orc"}));
}

TEST(SystemStability, AReportWithoutCrashTimeIsPlacedByItsFileDate)
{
    // No virtual clock here, because the file's modification time comes from the real one and must
    // fall in the window.
    Reports reports;   // real clock: the file was just written, inside the default window
    reports.write("panic.orc", R"({"report_type": 210})" "\n");
    // This one names an app but has no Version line. It is kept because type "288" is not held to
    // the version rule.
    reports.write("stackdump.orc", R"({"report_type": "288", "bundleID": "com.example.weather"})" "\n");
    auto run = Run::run(parameters(core::Array{}, core::Array{}));
    EXPECT_EQ(run.status(), 0);
    EXPECT_EQ(archivedNames(run), (std::vector<std::string>{"panic.orc", "stackdump.orc"}));
}

TEST(SystemStability, MaxLogsLimitsTheArchiveInListOrder)
{
    core::VirtualTime time(fixtureDate(kNow));
    struct Case {
        int64_t maxLogs;
        std::vector<std::string> names;
        bool logged;
    };
    // The last column expects the limit message. Five reports with a limit of 5 log it although
    // nothing is left out, while a limit of 9 is never reached and 0 sets none.
    const Case cases[] = {
        {0, {"a.orc", "b.orc", "c.orc", "d.orc", "e.orc"}, false},
        {2, {"a.orc", "b.orc"}, true},
        {5, {"a.orc", "b.orc", "c.orc", "d.orc", "e.orc"}, true},
        {9, {"a.orc", "b.orc", "c.orc", "d.orc", "e.orc"}, false},
    };
    for (const auto& c : cases) {
        // Built anew for every row, so no row sees the folder of the one before.
        Reports reports;
        // Written out of alphabetical order, so the expected names show the list's order and not
        // the order of writing.
        for (const char* name : {"e.orc", "c.orc", "a.orc", "d.orc", "b.orc"})
            reports.appCrash(name, "com.example.weather", 1);
        core::LogCapture capture;
        auto run = Run::run(with(parameters(), "maxLogs", c.maxLogs));
        EXPECT_EQ(run.status(), 0) << c.maxLogs;
        EXPECT_EQ(archivedNames(run), c.names) << c.maxLogs;
        EXPECT_EQ(capture.contains("Reached the max number of logs."), c.logged) << c.maxLogs;
        auto listing = DAArchiveListing::read(run.files().at(0));
        ASSERT_FALSE(listing.entries.empty());
        // The 15 characters are the start of the header line that appCrash writes, which shows
        // that contents are archived and not just names.
        EXPECT_EQ(listing.entries[0].contents.substr(0, 15), "{\"report_type\":") << "the reports' bytes";
    }
}

TEST(SystemStability, NothingSelectedOrNoListGivesStatusWithoutFiles)
{
    core::VirtualTime time(fixtureDate(kNow));
    {
        Reports reports;
        // Forty days ago is well before the window, so the list has an entry but the selection is
        // empty.
        reports.appCrash("old.orc", "com.example.weather", 40);
        core::LogCapture capture;
        auto run = Run::run(parameters());
        EXPECT_EQ(run.status(), 1);
        EXPECT_TRUE(run.files().empty());
        EXPECT_TRUE(capture.contains("Passed, but there were no logs matching the criteria to compress."));
    }
    {
        Reports reports;
        // An unavailable list must give -1 and not the passing status 1 that an empty selection
        // gives.
        CrashReportList::shared()->setUnavailable(true);
        core::LogCapture capture;
        auto run = Run::run(parameters());
        EXPECT_EQ(run.status(), -1);
        EXPECT_TRUE(run.files().empty());
        EXPECT_TRUE(capture.contains("Failed to assemble list of logs to compress."));
    }
}

TEST(SystemStability, AnArchiveFailureMapsTheWritersCode)
{
    core::VirtualTime time(fixtureDate(kNow));
    Reports reports;
    // One report has to qualify, or the run would end with status 1 before any archive is
    // attempted.
    reports.appCrash("a.orc", "com.example.weather", 1);
    // The watch's temporary folder is a file: the archive cannot be made there.
    core::WatchFileSystem::removeTree("/tmp");
    reports.watch.writeFile("/tmp", "not a folder");
    core::LogCapture capture;
    auto run = Run::run(parameters());
    // The writer's code is shifted by -2010, so code 1 gives -2009 and code 10 gives -2000.
    EXPECT_EQ(run.status(), -2010 + VBMutableArchive::kErrorTemporaryFile);
    EXPECT_TRUE(run.files().empty());
    EXPECT_TRUE(capture.contains("Could not archive logs: "));
}

// Cancelled by the host just as its archive was written.
class CancelledAfterArchiving : public SystemStabilityController {
public:
    std::optional<std::string> compressLogs(const std::vector<std::string>& logs, uint32_t max) override
    {
        // The base method does the real work, so a file exists on disk by the time the cancel
        // arrives.
        archive = SystemStabilityController::compressLogs(logs, max);
        // Cancelling before the return means that start sees it in the check that follows
        // compressLogs, the one that removes the archive.
        vk_cancel();
        return archive;
    }
    // Keeps the path for the test, since the result of a cancelled run lists no files.
    std::optional<std::string> archive;
};

TEST(SystemStability, ACancelledRunLeavesNoArchiveAndNoStatus)
{
    core::VirtualTime time(fixtureDate(kNow));
    Reports reports;
    reports.appCrash("a.orc", "com.example.weather", 1);

    auto run = DACheckRun<CancelledAfterArchiving, SystemStabilityInputs>::run(parameters());
    // Asserted first, because the next line dereferences the path, and a missing file proves
    // removal only if an archive was made.
    ASSERT_TRUE(run.controller->archive);
    EXPECT_FALSE(std::filesystem::exists(*run.controller->archive)) << "the archive of a cancelled run is removed";
    EXPECT_EQ(run.status(), std::nullopt);
    EXPECT_TRUE(run.files().empty());

    // A controller already cancelled when start runs leaves at its first check, again without a
    // status.
    auto before = Run::run(parameters(), [](SystemStabilityController& check) { check.vk_cancel(); });
    EXPECT_EQ(before.status(), std::nullopt);
}

// The whole suite from one command: sim/scenarios/default.json on the regular and the compact watch and
// sim/scenarios/failing.json on the regular one, run side by side, each checked against the expected status of
// every test, one result per started test, the history, the daemon's last phase and each test's pictures.
#include <tests/session/SessionRun.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace sessiontest;

namespace {

constexpr const char* kLogs = "Automatic checks";
constexpr const char* kSensors = "Sensor and radio checks";
constexpr const char* kInteractive = "Interactive tests";
constexpr const char* kCancelSkip = "Cancel and skip";

// One row per test identifier: the suite it runs in and its status in the default session on each watch and
// with its failing wearer (failing.json, regular watch). What each status says: TestCatalogue; why the watch
// gives it: its profile and seeds (sim/devices, sim/seeds/README.md). A test that lands is one more row here
// and one more entry in both scenarios.
struct Expected {
    int64_t id;
    const char* suite;
    int64_t regular;
    int64_t compact;
    int64_t failing;
};
const Expected kRows[] = {
    // Log analyses: the regular watch has crash reports, unsupported apps, a successful backup and time in a
    // temperature warning; the compact one has no seeds (no crash-report list, no backup).
    {4282, kLogs, 0, -1, 0},
    {2386, kLogs, 0, 0, 0},
    {3734, kLogs, 0, 0, 0},
    {3737, kLogs, -101, 0, -101},
    {3738, kLogs, 0, -101, 0},
    {3745, kLogs, 0, 0, 0},
    {3744, kLogs, -101, 0, -101},
    {3732, kLogs, 0, 0, 0},
    {3743, kLogs, 0, 0, 0},
    // Sensors and radios: the crown sensor check gets image data only while the wearer turns the crown (not in
    // failing.json); the compact watch's payment controller does not answer and it has no dock and no Wi-Fi.
    {4001, kSensors, 0, 0, 900},
    {4000, kSensors, 0, 0, 0},
    {4003, kSensors, 0, 0, 0},
    {4007, kSensors, 0, 0, 0},
    {4005, kSensors, 0, 0, 0},
    {4008, kSensors, 0, 0, 0},
    {4002, kSensors, 0, 2150, 0},
    {3907, kSensors, 0, 900, 0},
    {2532, kSensors, 0, 900, 0},
    // Interactive tests with their passing wearer, and with the failing one: the crown paused past the partial
    // time-out (1), the watch held off level (900), the side button let up before it was pressed (900), a
    // Pressel target held short of its point (1), a touch while the screen was to be left alone (1), two
    // patterns marked (1), a target missed (1), one row painted and then nothing (1).
    {3983, kInteractive, 0, 0, 1},
    {4154, kInteractive, 0, 0, 900},
    {3939, kInteractive, 0, 0, 900},
    {3942, kInteractive, 0, 0, 1},
    {3905, kInteractive, 0, 0, 1},
    {3906, kInteractive, 0, 0, 1},
    {3904, kInteractive, 0, 0, 1},
    {3903, kInteractive, 0, 0, 1},
};
// The third suite, the same in every run: the wearer skips the orientation test (a crown press, SKIP), the
// host cancels the crown test two seconds in; neither test gives a result of its own.
const std::pair<int64_t, int64_t> kCancelSkipRows[] = {{4154, -901}, {3983, -901}};

enum class Column { Regular, Compact, Failing };

int64_t expected(const Expected& row, Column column)
{
    return column == Column::Regular ? row.regular : column == Column::Compact ? row.compact : row.failing;
}

class WholeSuite : public SessionRun {
protected:
    // (suite, test) -> the statuses of its results; every started test has exactly one.
    std::map<std::pair<std::string, int64_t>, std::vector<int64_t>> resultsBySuite() const
    {
        std::map<std::pair<std::string, int64_t>, std::vector<int64_t>> results;
        std::map<std::pair<std::string, int64_t>, int> starts;
        for (const auto& s : array(host().find("started")))
            ++starts[{dict(&s).get("suite").value_or(core::Value("")).stringValue(),
                      dict(&s).get("testId").value_or(core::Value()).integerValue()}];
        for (const auto& r : array(host().find("results")))
            results[{dict(&r).get("suite").value_or(core::Value("")).stringValue(),
                     dict(&r).get("testId").value_or(core::Value()).integerValue()}]
                .push_back(dict(&r).get("statusCode").value_or(core::Value()).integerValue());
        for (const auto& [key, count] : starts)
            EXPECT_EQ(results[key].size(), static_cast<size_t>(count))
                << "Diagnostic-" << key.second << " in \"" << key.first << "\": one result per start";
        for (const auto& [key, statuses] : results)
            EXPECT_TRUE(starts.contains(key)) << "a result nobody started: Diagnostic-" << key.second;
        return results;
    }

    void check(Column column)
    {
        EXPECT_EQ(session().get("outcome"), core::Value("completed")) << m_output;
        auto results = resultsBySuite();
        size_t rows = 0;
        for (const auto& row : kRows) {
            auto statuses = results[std::pair<std::string, int64_t>{row.suite, row.id}];
            EXPECT_EQ(statuses, std::vector<int64_t>{expected(row, column)}) << "Diagnostic-" << row.id;
            ++rows;
        }
        for (const auto& [id, status] : kCancelSkipRows) {
            const std::pair<std::string, int64_t> key{kCancelSkip, id};
            EXPECT_EQ(results[key], std::vector<int64_t>{status}) << "Diagnostic-" << id << " cancelled or skipped";
        }
        const size_t total = rows + std::size(kCancelSkipRows);
        EXPECT_EQ(array(host().find("results")).size(), total);
        EXPECT_NE(m_output.find(std::to_string(total) + " tests: "), std::string::npos) << m_output;

        // The host ended the session without an error and the app took that end.
        EXPECT_EQ(host().get("endedBy"), core::Value("host"));
        EXPECT_TRUE(host().get("endCode")->isNull());
        EXPECT_EQ(daemon().get("phaseName"), core::Value("Inactive"));
        EXPECT_EQ(stateErrors(), std::vector<int64_t>{});
        std::vector<std::string> history;
        for (const auto& entry : array(daemon().find("history"))) {
            history.push_back(dict(&entry).get("testSuiteName").value_or(core::Value("")).stringValue());
            EXPECT_EQ(dict(&entry).get("skipped"), core::Value(false)) << "each suite completed";
        }
        const std::vector<std::string> newestFirst{kCancelSkip, kInteractive, kSensors, kLogs};
        EXPECT_EQ(history, newestFirst);

        // Each interactive test pictured its own screens, numbered in the order they appeared and on across its
        // runs; report.json lists them per test.
        std::map<int64_t, std::vector<std::string>> pictures;
        for (const auto& entry : array(m_report.find("testScreenshots")))
            for (const auto& name : array(dict(&entry).find("screenshots")))
                pictures[dict(&entry).get("testId").value_or(core::Value()).integerValue()].push_back(name.stringValue());
        for (const auto& row : kRows) {
            if (std::string(row.suite) != kInteractive)
                continue;
            const int64_t id = row.id;
            const auto& list = pictures[id];
            EXPECT_FALSE(list.empty()) << "Diagnostic-" << id << " pictured none of its screens";
            EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
            for (size_t i = 0; i < list.size(); ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "Diagnostic-%lld-%04zu.png", static_cast<long long>(id), i + 1);
                EXPECT_EQ(list[i], name) << "numbered without a gap, the later runs after the first";
                EXPECT_TRUE(fs::exists(out() / "screenshots" / list[i])) << list[i];
            }
        }
        // The skip alert is on the app's screen: the wearer answered it there.
        EXPECT_NE(readFile(out() / "logs" / "watchd.log").find("Wearer step 2 (tap): played"), std::string::npos);
        expectEveryProcessStopped();
    }
};

}

TEST_F(WholeSuite, TheDefaultSessionOnBothWatchesAndTheFailingOneGiveTheExpectedStatusOfEveryTest)
{
    auto regular = startNamed("regular", {"--device", "watch-regular"});
    auto compact = startNamed("compact", {"--device", "watch-compact"});
    auto failing = startNamed("failing", {"--device", "watch-regular", "--scenario", "failing"});

    {
        SCOPED_TRACE("default session, watch-regular");
        EXPECT_EQ(finishNamed(regular), 0) << m_output;
        check(Column::Regular);
        // The regular watch's seeds give the profile its history: the root log's header, the setup preference
        // and the battery's shutdown records.
        core::Dictionary system, battery;
        for (const auto& component : array(host().find("profile"))) {
            const auto& d = dict(&component);
            if (d.get("type") == core::Value("System"))
                system = d;
            if (d.get("type") == core::Value("Battery"))
                battery = d;
        }
        EXPECT_EQ(system.get("lastRestoreDate"), core::Value("2026-11-02T08:30:00Z"));
        EXPECT_EQ(system.get("lastUpdateDate"), core::Value("2026-12-06T05:46:40Z"));
        EXPECT_EQ(system.get("setupCompletedDate"), core::Value("2026-11-02T09:12:44Z"));
        EXPECT_EQ(array(battery.find("shutdownLog")).size(), 3u) << battery.description();
        EXPECT_EQ(dict(daemon().find("sessionSettings")).get("deviceIdentifier"), core::Value("ORRIN-SIM-0001"));
        // The table names every test, the cancelled and skipped runs with their code.
        for (const auto& row : kRows)
            EXPECT_NE(m_output.find("Diagnostic-" + std::to_string(row.id) + "  "), std::string::npos) << row.id;
        EXPECT_NE(m_output.find("-901  no result"), std::string::npos) << m_output;
    }
    {
        SCOPED_TRACE("default session, watch-compact");
        EXPECT_EQ(finishNamed(compact), 0) << m_output;
        check(Column::Compact);
    }
    {
        SCOPED_TRACE("failing.json, watch-regular");
        EXPECT_EQ(finishNamed(failing), 0) << m_output;
        check(Column::Failing);
    }
}

/*
 * Writes small logs into a DACheckWatch, runs the controller over them through DACheckRun and
 * compares the stored status and data. The table test covers how trap sequences and odd
 * temperatures are counted, the second test the content and order of mitigation events, and the
 * last one cancelled runs. In the tests that read a log, the records are written first, then
 * closeLogs is called, then the run starts.
 */
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-3744/TemperatureHistoryController.h>

namespace {

using Run = DACheckRun<TemperatureHistoryController>;

struct Line {
    // Seconds handed to fixtureDate; the difference between two of them is the time a pair adds.
    double at;
    const char* type;
    // What follows the date and type in the record. On thermal lines the first is the temperature;
    // an empty list leaves the maximum as it was.
    std::vector<std::string> fields;
};

// These texts have to match the trap types of VBThermalLogLine, or the records are not read as
// entries and exits.
const char* kEnter = "ThermalUIAlertEnter";
const char* kExit = "ThermalUIAlertExit";

}

TEST(TemperatureHistory, TrapSequencesToStatusAndCounts)
{
    struct Case {
        const char* name;
        std::vector<Line> lines;
        int64_t status;
        int64_t warnings;
        int64_t total;
        int64_t responseCode;
        double maxTemperature;
    };
    // In the case that begins with a lone exit, that exit counts as a warning and sets code 2; the
    // pairs 10 to 70 and 100 to 105 then add 60 and 5, giving 3 warnings and 65 seconds. In the
    // 1e39 case the entry's temperature is skipped but the entry still opens a trap, so its exit
    // one second later gives -101.
    const Case cases[] = {
        {"no thermal lines", {}, 0, 0, 0, 0, 0},
        {"levels only", {{0, "ThermalLevel", {"31.5"}}, {5, "ThermalLevel", {"36.25"}}}, 0, 0, 0, 0, 36.25},
        {"entry and exit 30 s apart", {{0, kEnter, {"41"}}, {30, kExit, {"39"}}}, -101, 1, 30, 1, 41},
        {"two entries in a row", {{0, kEnter, {}}, {10, kEnter, {}}, {20, kExit, {}}}, -102, 2, 10, 2, 0},
        {"an exit without entry", {{0, kExit, {}}}, -102, 1, 0, 2, 0},
        {"an entry still open at the end after complete traps",
         {{0, kEnter, {}}, {30, kExit, {}}, {100, kEnter, {}}}, -102, 2, 30, 2, 0},
        {"complete traps after a malformed sequence add time but keep responseCode 2",
         {{0, kExit, {}}, {10, kEnter, {}}, {70, kExit, {}}, {100, kEnter, {}}, {105, kExit, {}}}, -102, 3, 65, 2, 0},
        {"a fraction of a second in warning is no time", {{0, kEnter, {}}, {0.5, kExit, {}}}, 0, 1, 0, 0, 0},
        {"temperatures below zero leave the maximum at 0", {{0, "ThermalLevel", {"-4"}}}, 0, 0, 0, 0, 0},
        {"a garbled temperature is no maximum", {{0, "ThermalLevel", {"hot"}}, {1, "ThermalLevel", {"nan"}}}, 0, 0, 0,
         0, 0},
        {"a temperature no float can hold is out of range, not the maximum",
         {{0, "ThermalLevel", {"1e300"}}, {1, "ThermalLevel", {"-1e300"}}, {2, kEnter, {"1e39"}}, {3, kExit, {"35"}}},
         -101, 1, 1, 1, 35},
        {"an exit dated before its entry is skipped, taking no time off",
         {{0, kEnter, {}}, {10, kExit, {}}, {30, kEnter, {}}, {0, kExit, {}}}, -101, 2, 10, 1, 0},
        {"only a skipped pair: no time in warning", {{30, kEnter, {}}, {0, kExit, {}}}, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        DACheckWatch watch;
        for (const auto& line : c.lines)
            watch.record(fixtureDate(line.at), line.type, line.fields);
        watch.closeLogs();
        auto run = Run::run();
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_EQ(run.value("temperatureWarningCount"), core::Value(c.warnings)) << c.name;
        EXPECT_EQ(run.value("totalTimeInTemperatureWarning"), core::Value(c.total)) << c.name;
        EXPECT_EQ(run.value("responseCode"), core::Value(c.responseCode)) << c.name;
        // The maximum is kept as a float, so the expected numbers must be exact in one: 36.25 is,
        // while 36.6 would differ after widening to double.
        EXPECT_DOUBLE_EQ(run.value("maxTemperature").doubleValue(), c.maxTemperature) << c.name;
        // A maximum of 0 must be stored as a real too, which the comparison of double values above
        // would not show.
        EXPECT_TRUE(run.value("maxTemperature").isReal()) << c.name;
    }
}

TEST(TemperatureHistory, MitigationRecordsBecomeEventsInLogOrder)
{
    DACheckWatch watch;
    // The date and type take fields 0 and 1 and "x" takes field 2, so the four levels start at
    // field 3.
    watch.record(fixtureDate(0), "101", {"x", "2", "3", "0", "1500"});
    watch.record(fixtureDate(5), "ThermalLevel", {"33"});
    // The record ends after its first level; the three missing fields are expected as 0.
    watch.record(fixtureDate(9), "101", {"x", "1"});
    watch.record(fixtureDate(12), "ThermalUIAlertEnterLater", {"99"});   // another type: not read
    watch.closeLogs();
    auto run = Run::run();
    EXPECT_EQ(run.status(), 0);
    core::Array expected{
        core::Dictionary{{"timestamp", resultDateText(fixtureDate(0))}, {"thermalLevel", 2},
                         {"thermalPressureLevel", 3}, {"coldPressureLevel", 0}, {"lowTempCPUPerformanceCap", 1500}},
        core::Dictionary{{"timestamp", resultDateText(fixtureDate(9))}, {"thermalLevel", 1},
                         {"thermalPressureLevel", 0}, {"coldPressureLevel", 0}, {"lowTempCPUPerformanceCap", 0}},
    };
    EXPECT_EQ(run.value("thermalMitigationEvents"), core::Value(expected));
    // The 33 comes from the ThermalLevel line. If types were matched by their beginning, the last
    // record would raise this to 99.
    EXPECT_DOUBLE_EQ(run.value("maxTemperature").doubleValue(), 33);
}

// A check that is cancelled once it has begun reading.
class CancelledWhileReading : public TemperatureHistoryController {
public:
    void parseLogsWithCollector(const std::shared_ptr<VBGeneralLogCollector>& collector) override
    {
        // Cancelling before the base method runs lets it store status 0 and then meet the cancel
        // at the first line, the case in which a passing status could be left behind.
        vk_cancel();
        TemperatureHistoryController::parseLogsWithCollector(collector);
    }
};

TEST(TemperatureHistory, ACancelledRunLeavesNoPassingStatusBehind)
{
    DACheckWatch watch;
    // Without the cancel this pair would give -101 and 600 seconds, so an empty result cannot come
    // from an empty log.
    watch.record(fixtureDate(0), kEnter, {"45"});
    watch.record(fixtureDate(600), kExit, {"40"});
    watch.closeLogs();
    auto run = DACheckRun<CancelledWhileReading>::run();
    EXPECT_EQ(run.status(), std::nullopt) << "status 0 was stored before reading; a cancel must not leave it";
    EXPECT_TRUE(run.data().empty());

    // Here the cancel comes from the callback given to run, not from within the parsing.
    auto before = Run::run({}, [](TemperatureHistoryController& check) { check.vk_cancel(); });
    EXPECT_EQ(before.status(), std::nullopt);
}

// Long general logs whose results are larger than one frame of the extension channel, through real extension
// processes: the whole result must reach the host.
#include "CheckProcess.h"

#include <Core/Wire.h>
#include <Vexkit/VKChannel.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace check_process;

// Plants one huge extra log beside the seeded ones, runs the check, and counts the records that
// come back to the host.
TEST(LogChecksAcrossProcesses, ResultsOfLongLogsArriveWhole)
{
    namespace fs = std::filesystem;
    struct Case {
        int64_t identifier;
        const char* key;
        size_t records;
        std::function<std::string(size_t)> line;
    };
    // For 2386 the hour moves on after 360000 records: records 0 to 359999 are stamped 10:00 and
    // the last 40000 are stamped 11:00. The records for 3744 share one time and repeat every four
    // lines, so merging equal ones would lower the count.
    const Case cases[] = {
        {2386, "entries", 400000,
         [](size_t i) { return "2026-12-20T" + std::to_string(10 + i / 360000 % 10) + ":00:00Z|210|panic " + std::to_string(i); }},
        {3744, "thermalMitigationEvents", 150000,
         [](size_t i) { return "2026-12-20T10:00:00Z|101|x|" + std::to_string(i % 4) + "|2|0|1500"; }},
    };
    for (const auto& c : cases) {
        auto outcome = runCheck("watch-regular", c.identifier, {}, [&](const std::string& root) {
            fs::path folder = fs::path(root) / "var/mobile/log/support";
            fs::create_directories(folder);
            // The stream closes when this function returns, so the file is complete before the
            // check starts.
            std::ofstream out(folder / "general.log.1", std::ios_base::binary);
            for (size_t i = 0; i < c.records; ++i)
                out << c.line(i) << '\n';
        });
        ASSERT_TRUE(outcome.result) << "Diagnostic-" << c.identifier << ": "
                                    << (outcome.error ? outcome.error->description() : "no outcome");
        auto list = value(outcome, c.key);
        ASSERT_TRUE(list.isArray()) << c.identifier;
        // At least, because the seeded logs can add records of their own.
        EXPECT_GE(list.ifArray()->size(), c.records) << "Diagnostic-" << c.identifier << ": every record is in the result";
        // Guards the test's own premise: a result that fitted into one frame would prove nothing.
        EXPECT_GT(core::Wire::encode(core::Value(outcome.result->data())).size(), VKChannel::kMaxMessageBytes)
            << "Diagnostic-" << c.identifier << ": the result is larger than one frame";
    }
}

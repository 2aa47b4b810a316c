// The crown rotation test run by `orrin test` on the simulated watch, with the wearer turning the crown,
// pausing, turning the watch round or answering the no-input alert, in real time, side by side.
#include <gtest/gtest.h>
#include <tests/support/OrrinRun.h>

TEST(CrownWearer, EachWearerScriptGivesItsStatus)
{
    struct Case {
        const char* name;
        const char* device;
        const char* wearer;
        const char* status;
        const char* directions;   // "didCompleteSuccessfully" of "Up" and "Down", in the printout's order
    };
    const Case cases[] = {
        {"pass", "watch-regular", "3983-pass.json", "status: 0", "true true"},
        {"pass-compact", "watch-compact", "3983-pass.json", "status: 0", "true true"},
        {"pause", "watch-regular", "3983-fail.json", "status: 1", "false true"},
        {"turned-round", "watch-regular", "3983-side.json", "status: -11", ""},
        {"alert-retry-then-turns", "watch-regular", "3983-retry.json", "status: 0", "true true"},
        {"alert-retry-continue-continue", "watch-regular", "3983-timeout.json", "status: 1", "false false"},
        {"no-optical-sensor", "watch-faulty", "3983-pass.json", "status: -10000", ""},
    };
    const std::string source = orrintest::sourceDir();
    std::vector<std::unique_ptr<orrintest::OrrinRun>> runs;
    for (const auto& c : cases)
        runs.push_back(orrintest::OrrinRun::start(
            "crown", c.name, {"test", "3983"},
            {"--device", c.device, "--json", source + "/sim/wearers/inputs/3983.json", "--wearer",
             source + "/sim/wearers/" + c.wearer}));
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        runs[i]->finish(60);
        const std::string& text = runs[i]->output;
        EXPECT_NE(text.find(c.status), std::string::npos) << text;
        std::string directions;
        const std::string key = "\"didCompleteSuccessfully\": \"";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            size_t from = at + key.size();
            directions += (directions.empty() ? "" : " ") + text.substr(from, text.find('"', from) - from);
        }
        EXPECT_EQ(directions, c.directions) << text;
    }
}

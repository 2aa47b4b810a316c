// The unexpected touch test run by `orrin test` on the simulated watch, with the wearer leaving it alone,
// tapping it or unplugging the charger, in real time. The shortest run lasts its one minute, so the cases run
// side by side, each on its own watch.
#include <gtest/gtest.h>
#include <tests/support/OrrinRun.h>

TEST(UnexpectedTouchWearer, EachWearerScriptGivesItsStatus)
{
    struct Case {
        const char* name;
        const char* device;
        const char* wearer;
        std::vector<std::string> params;
        const char* status;
        bool touched;   // the result lists touches
        bool shown;     // the screen came up (a test that ends in its start never shows it)
    };
    const Case cases[] = {
        {"silent", "watch-regular", "3905-pass.json", {}, "status: 0", false, true},
        {"silent-compact", "watch-compact", "3905-pass.json", {}, "status: 0", false, true},
        {"tap", "watch-regular", "3905-fail.json", {}, "status: 1", true, true},
        {"power-off-at-start", "watch-regular", "3905-power.json", {"--param", "connectedToPowerRequired=true"},
         "status: -2", false, false},
        {"unplugged-during-the-run", "watch-compact", "3905-power.json", {"--param", "connectedToPowerRequired=true"},
         "status: -2", false, true},
    };
    const std::string source = orrintest::sourceDir();
    std::vector<std::unique_ptr<orrintest::OrrinRun>> runs;
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--device", c.device, "--json", source + "/sim/inputs/3905.json",
                                           "--wearer", source + "/sim/wearers/" + c.wearer};
        arguments.insert(arguments.end(), c.params.begin(), c.params.end());
        runs.push_back(orrintest::OrrinRun::start("unexpected_touch", c.name, {"test", "3905"}, arguments));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A silent minute prints nothing until the result.
        runs[i]->finish(90);
        const std::string& text = runs[i]->output;
        EXPECT_NE(text.find(c.status), std::string::npos) << text;
        EXPECT_EQ(text.find("\"touchesBegan\"") != std::string::npos, c.touched) << text;
        if (c.touched) {
            EXPECT_NE(text.find("\"touchesEnded\""), std::string::npos) << text;
        }
        EXPECT_EQ(runs[i]->pictures().empty(), !c.shown) << runs[i]->pictures().size();
    }
}

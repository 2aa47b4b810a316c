// The unexpected touch test run by `orrin test` on the simulated watch, with the wearer leaving it alone,
// tapping it or unplugging the charger, in real time. The shortest run lasts its one minute, so the cases run
// side by side, each on its own watch.
#include <Core/TemporaryWatchRoot.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <tests/watchd/ClientProcess.h>

namespace fs = std::filesystem;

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
    };
    const std::string source = std::getenv("ORRIN_SOURCE_DIR") ? std::getenv("ORRIN_SOURCE_DIR") : ".";
    const std::string output = std::getenv("ORRIN_TEST_OUTPUT") ? std::getenv("ORRIN_TEST_OUTPUT") : "/tmp";

    struct Run {
        const Case* c;
        std::string out;
        std::unique_ptr<core::TemporaryWatchRoot> root;
        std::unique_ptr<ClientProcess> orrin;
    };
    std::vector<Run> runs;
    for (const auto& c : cases) {
        Run run{&c, output + "/unexpected_touch/" + c.name, std::make_unique<core::TemporaryWatchRoot>(), nullptr};
        fs::remove_all(run.out);
        std::vector<std::string> arguments{"test", "3905", "--device", c.device,
                                           "--json", source + "/sim/inputs/3905.json",
                                           "--wearer", source + "/sim/wearers/" + c.wearer,
                                           "--out", run.out, "--root", run.root->hostPath()};
        arguments.insert(arguments.end(), c.params.begin(), c.params.end());
        run.orrin = std::make_unique<ClientProcess>(ClientProcess::buildProgram("orrin"), arguments);
        runs.push_back(std::move(run));
    }
    for (auto& run : runs) {
        SCOPED_TRACE(run.c->name);
        std::string text;
        // A silent minute prints nothing until the result.
        while (auto line = run.orrin->readLine(90000))
            text += *line + "\n";
        EXPECT_NE(text.find(run.c->status), std::string::npos) << text;
        EXPECT_EQ(text.find("\"touchesBegan\"") != std::string::npos, run.c->touched) << text;
        if (run.c->touched) {
            EXPECT_NE(text.find("\"touchesEnded\""), std::string::npos) << text;
        }
        std::error_code ec;
        size_t pictures = 0;
        for (const auto& entry : fs::directory_iterator(run.out + "/screenshots", ec))
            pictures += entry.path().extension() == ".png";
        EXPECT_EQ(pictures > 0, run.c->shown) << pictures;
    }
    while (!runs.empty())
        runs.pop_back();   // the watch roots go in the reverse order of their making
}

// Automatic checks run by `orrin test` with the wearer changing the watch while they look: an accessory
// plugged in during the accessory check, ambient light readings that are not numbers during the light check.
#include <gtest/gtest.h>
#include <tests/support/OrrinRun.h>

namespace {

struct Case {
    const char* name;
    const char* test;
    const char* device;
    const char* inputs;   // under sim/inputs, or empty for the default scenario's
    const char* wearer;   // under sim/wearers, or empty for none
    const char* status;
    const char* data;     // a text the printed data holds, or empty
    const char* played;   // the wearer's step as orrin reports it, or empty
};

}

TEST(WearerChecks, TheWearersAccessoriesAndSamplesDecideTheChecks)
{
    const Case cases[] = {
        // The travel charger is plugged in 2 s into a 5-pass check: seen at a later pass.
        {"3907-dock-pass", "3907", "watch-compact", "3907-dock.json", "3907-dock-pass.json", "status: 0 ",
         "\"dockModel\": \"A1999\"", "step 1 (accessory): played"},
        // Plugged in after the last pass: nothing listed was docked (the test has ended before the step).
        {"3907-dock-fail", "3907", "watch-compact", "3907-dock.json", "3907-dock-fail.json", "status: 900 ", "", ""},
        // Every reading has a value that is not a number: no event counts.
        {"4003-nan", "4003", "watch-regular", "", "4003-nan.json", "status: 900 ", "", "step 1 (sensor): played"},
        // Every other one: the others count.
        {"4003-mixed", "4003", "watch-regular", "", "4003-mixed.json", "status: 0 ", "", "step 1 (sensor): played"},
        // The headphone jack: the compact watch has headphones plugged in, the regular one nothing.
        {"3907-minijack", "3907", "watch-compact", "3907-minijack.json", "", "status: 0 ", "", ""},
        {"3907-minijack-empty", "3907", "watch-regular", "3907-minijack.json", "", "status: 900 ", "", ""},
    };
    std::vector<std::function<std::unique_ptr<orrintest::OrrinRun>()>> starts;
    for (const auto& c : cases)
        starts.push_back([&c] {
            std::vector<std::string> arguments{"--device", c.device};
            if (*c.wearer)
                arguments.insert(arguments.end(), {"--wearer", orrintest::sourceDir() + "/sim/wearers/" + c.wearer});
            if (*c.inputs)
                arguments.insert(arguments.end(), {"--json", orrintest::sourceDir() + "/sim/inputs/" + c.inputs});
            return orrintest::OrrinRun::start("wearer-checks", c.name, {"test", c.test}, arguments);
        });
    std::vector<std::unique_ptr<orrintest::OrrinRun>> runs;
    orrintest::runAll(std::move(starts), runs, 4);
    ASSERT_EQ(runs.size(), std::size(cases));
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& c = cases[i];
        const auto& output = runs[i]->output;
        EXPECT_NE(output.find(c.status), std::string::npos) << c.name << "\n" << output;
        if (*c.data) {
            EXPECT_NE(output.find(c.data), std::string::npos) << c.name << "\n" << output;
        }
        if (*c.played) {
            EXPECT_NE(output.find(c.played), std::string::npos) << c.name << "\n" << output;
        }
    }
}

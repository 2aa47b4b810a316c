// The orientation test run by `orrin test` on the simulated watch, with the wearer turning the watch or its
// sensors misbehaving, in real time, side by side; and on the faulty watch, whose accelerometer is missing and
// whose gyroscope refuses its report interval.
#include <gtest/gtest.h>
#include <tests/support/OrrinRun.h>

TEST(OrientationWearer, EachWearerScriptAndSensorFaultGivesItsStatus)
{
    struct Case {
        const char* name;
        const char* device;
        const char* inputs;
        const char* wearer;   // none: no wearer
        const char* status;
    };
    const Case cases[] = {
        {"pass", "watch-regular", "4154.json", "4154-pass.json", "status: 0"},
        {"pass-compact", "watch-compact", "4154.json", "4154-pass.json", "status: 0"},
        {"out-of-bounds", "watch-regular", "4154.json", "4154-fail.json", "status: 900"},
        {"not-a-number", "watch-regular", "4154.json", "4154-nan.json", "status: 900"},
        {"never-level", "watch-regular", "4154.json", "4154-timeout.json", "status: 900"},
        {"no-accelerometer", "watch-faulty", "4154.json", nullptr, "status: -4"},
        {"gyroscope-refuses-its-rate", "watch-faulty", "4154-gyro.json", nullptr, "status: -6"},
    };
    const std::string source = orrintest::sourceDir();
    std::vector<std::unique_ptr<orrintest::OrrinRun>> runs;
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--device", c.device, "--json", source + "/sim/wearers/inputs/" + c.inputs};
        if (c.wearer)
            arguments.insert(arguments.end(), {"--wearer", source + "/sim/wearers/" + c.wearer});
        runs.push_back(orrintest::OrrinRun::start("orientation", c.name, {"test", "4154"}, arguments));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        runs[i]->finish(60);
        const std::string& text = runs[i]->output;
        EXPECT_NE(text.find(c.status), std::string::npos) << text;
        if (std::string(c.device) == "watch-faulty") {
            EXPECT_NE(text.find("\"orientations\": []"), std::string::npos) << text;
        }
    }
}

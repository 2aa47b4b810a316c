// The Pressel pressure test run by `orrin test` on the simulated watch, with the wearer pressing the targets
// with a force (or not at all and answering the no-input alert), in real time.
#include <Core/TemporaryWatchRoot.h>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>
#include <tests/watchd/ClientProcess.h>

namespace fs = std::filesystem;

namespace {

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}

TEST(PresselWearer, EachWearerScriptGivesItsStatus)
{
    struct Case {
        const char* name;
        const char* device;
        const char* wearer;
        const char* status;
        size_t failedTargets;   // entries of "failedPresses"
        size_t pressedTargets;  // entries with a "presselStarted" time
    };
    const Case cases[] = {
        {"pass", "watch-regular", "3942-pass.json", "status: 0", 0, 0},
        {"pass-compact", "watch-compact", "3942-pass.json", "status: 0", 0, 0},
        {"fail", "watch-regular", "3942-fail.json", "status: 1", 1, 1},
        {"fail-compact", "watch-compact", "3942-fail.json", "status: 1", 1, 1},
        {"silent", "watch-regular", "3942-silent.json", "status: 1", 2, 0},
        {"silent-compact", "watch-compact", "3942-silent.json", "status: 1", 2, 0},
    };
    const std::string source = std::getenv("ORRIN_SOURCE_DIR") ? std::getenv("ORRIN_SOURCE_DIR") : ".";
    const std::string output = std::getenv("ORRIN_TEST_OUTPUT") ? std::getenv("ORRIN_TEST_OUTPUT") : "/tmp";
    // The runs are independent watches (each its own root and watchd): they run side by side.
    struct Run {
        std::string out;
        std::unique_ptr<core::TemporaryWatchRoot> root;
        std::unique_ptr<ClientProcess> orrin;
    };
    std::vector<Run> runs;
    for (const auto& c : cases) {
        Run run{output + "/pressel/" + c.name, std::make_unique<core::TemporaryWatchRoot>(), nullptr};
        fs::remove_all(run.out);
        std::vector<std::string> arguments{"test", "3942", "--device", c.device,
                                           "--json", source + "/sim/inputs/3942.json",
                                           "--param", "noInputTimeout=1",
                                           "--wearer", source + "/sim/wearers/" + c.wearer,
                                           "--out", run.out, "--root", run.root->hostPath()};
        run.orrin = std::make_unique<ClientProcess>(ClientProcess::buildProgram("orrin"), arguments,
                                                    std::vector<std::string>{});
        runs.push_back(std::move(run));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string text;
        while (auto line = runs[i].orrin->readLine(30000))
            text += *line + "\n";
        EXPECT_NE(text.find(c.status), std::string::npos) << text;
        EXPECT_EQ(count(text, "\"undetectedPressurePoints\""), c.failedTargets) << text;
        EXPECT_EQ(count(text, "\"presselStarted\": 1"), c.pressedTargets) << text;
        EXPECT_EQ(count(text, "): played"), count(text, "  step ")) << "every step played: " << text;
        // A picture of each screen state: the target, the press, the check mark (and the alert).
        std::error_code ec;
        size_t pictures = 0;
        for (const auto& entry : fs::directory_iterator(runs[i].out + "/screenshots", ec))
            pictures += entry.path().extension() == ".png";
        EXPECT_GE(pictures, 3u) << text;
    }
}

// The buttons and switch test run by `orrin test` on the simulated watch, with the wearer pressing the side
// button or moving the ringer switch, in real time.
#include <Core/TemporaryWatchRoot.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <tests/watchd/ClientProcess.h>

namespace fs = std::filesystem;

// Each case runs the orrin program as a child process, collects everything it prints, and then
// checks three things: the status text, the number of key-down records and the screenshots left in
// the output folder. The cases run one after another, because the child lives only inside one turn
// of the loop.
TEST(ButtonSwitchWearer, EachWearerScriptGivesItsStatus)
{
    struct Case {
        const char* name;
        const char* device;
        const char* inputs;
        const char* wearer;
        std::vector<std::string> params;
        const char* status;
        size_t keyDowns;   // "KeyDown" records in the result
    };
    const Case cases[] = {
        {"side-pass", "watch-regular", "3939-side.json", "3939-side-pass.json", {}, "status: 0", 4},
        {"side-pass-compact", "watch-compact", "3939-side.json", "3939-side-pass.json", {}, "status: 0", 4},
        {"side-up-first", "watch-regular", "3939-side.json", "3939-side-fail.json", {}, "status: 900", 2},
        {"side-silent", "watch-regular", "3939-side.json", "3939-side-silent.json",
         {"--param", "listenForInputTimeout=2"}, "status: 1", 0},
        {"side-alert-continue", "watch-regular", "3939-side.json", "3939-side-continue.json",
         {"--param", "noInputTimeout=2"}, "status: 900", 0},
        {"side-other-wrist", "watch-regular", "3939-side.json", "3939-side-wearside.json", {}, "status: -1", 1},
        {"ringer-pass", "watch-regular", "3939-ringer.json", "3939-ringer-pass.json", {}, "status: 0", 0},
        {"ringer-not-at-start", "watch-regular", "3939-ringer.json", "3939-ringer-fail.json",
         {"--param", "startingState=off"}, "status: 900", 0},
    };
    const std::string source = std::getenv("ORRIN_SOURCE_DIR") ? std::getenv("ORRIN_SOURCE_DIR") : ".";
    const std::string output = std::getenv("ORRIN_TEST_OUTPUT") ? std::getenv("ORRIN_TEST_OUTPUT") : "/tmp";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = output + "/buttons/" + c.name;
        // Pictures left by an earlier run would otherwise be counted below and hide a run that
        // saved none.
        fs::remove_all(out);
        // Declared before the child process, so the root is removed only after that process object
        // is gone.
        core::TemporaryWatchRoot root;
        std::vector<std::string> arguments{"test", "3939", "--device", c.device,
                                           "--json", source + "/sim/inputs/" + c.inputs,
                                           "--asset", "buttons.png=" + source + "/sim/assets/button-sprite.png",
                                           "--wearer", source + "/sim/wearers/" + c.wearer,
                                           "--out", out, "--root", root.hostPath()};
        arguments.insert(arguments.end(), c.params.begin(), c.params.end());
        ClientProcess orrin(ClientProcess::buildProgram("orrin"), arguments, {});
        std::string text;
        while (auto line = orrin.readLine(30000))
            text += *line + "\n";
        EXPECT_NE(text.find(c.status), std::string::npos) << text;
        size_t downs = 0;
        // Both quotes belong to the search text, so a longer word that starts with KeyDown does
        // not count. The search resumes one character past the last hit.
        for (size_t at = text.find("\"KeyDown\""); at != std::string::npos; at = text.find("\"KeyDown\"", at + 1))
            ++downs;
        EXPECT_EQ(downs, c.keyDowns) << text;
        std::error_code ec;
        size_t pictures = 0;
        // With the error code passed in, a missing folder gives an empty loop instead of an
        // exception, and the count stays 0 for the check below to report.
        for (const auto& entry : fs::directory_iterator(out + "/screenshots", ec))
            pictures += entry.path().extension() == ".png";
        // Made a std::string because comparing two char pointers would compare addresses.
        if (std::string(c.name) != "ringer-not-at-start") {
            EXPECT_GE(pictures, 1u) << "the animation's screen";
        }
    }
}

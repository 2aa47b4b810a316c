// `orrin test` runs an interactive extension with watchd and a wearer script, in real time.
#include <Core/TemporaryWatchRoot.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <tests/watchd/ClientProcess.h>

namespace fs = std::filesystem;

namespace {

// What one `orrin test` run leaves behind: the text it printed, and the number of PNG files in its
// screenshots directory.
struct Run {
    std::string output;
    size_t screenshots = 0;
};

// Runs a script from sim/wearers to the end of its output. `name` picks the output directory, so
// runs with different names don't delete each other's screenshots.
Run orrinTest(const std::string& wearer, const std::string& name, const std::string& timeout)
{
    std::string source = std::getenv("ORRIN_SOURCE_DIR") ? std::getenv("ORRIN_SOURCE_DIR") : ".";
    std::string out = std::string(std::getenv("ORRIN_TEST_OUTPUT") ? std::getenv("ORRIN_TEST_OUTPUT") : "/tmp") +
                      "/wearer/" + name;
    // Screenshots left by an earlier run would otherwise be counted and could satisfy the minimums
    // below.
    fs::remove_all(out);
    // Declared before the process so that it is destroyed after it; locals go in reverse order.
    core::TemporaryWatchRoot root;
    ClientProcess orrin(ClientProcess::buildProgram("orrin"),
                        {"test", "9004", "--wearer", source + "/sim/wearers/" + wearer, "--out", out, "--param",
                         "timeout=" + timeout, "--root", root.hostPath()},
                        {std::string("ORRIN_EXTENSIONS_DIR=") + WEARER_TEST_EXTENSIONS_DIR});
    Run run;
    // The limit applies to each read, not to the whole run; the loop ends at the first read that
    // yields no line.
    while (auto line = orrin.readLine(30000))
        run.output += *line + "\n";
    // With an error code, a missing screenshots directory gives an empty loop and a count of 0
    // instead of an exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out + "/screenshots", ec))
        run.screenshots += entry.path().extension() == ".png";
    return run;
}

}

TEST(OrrinTestWearer, AWearerWhoTapsAndTurnsAFullTurnPassesTheTest)
{
    auto run = orrinTest("interactive-sample-pass.json", "pass", "6");
    EXPECT_NE(run.output.find("status: 0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"tapped\": true"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("step 1 (tap): played"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("step 2 (crown): played"), std::string::npos) << run.output;
    EXPECT_GE(run.screenshots, 3u) << "the first screen, after the tap, and done";
}

TEST(OrrinTestWearer, AHalfTurnFailsAndASilentWearerTimesOutWithoutInput)
{
    // The half turn shows up as 180 crown steps. This run must report status 1, while the silent
    // one below must report 2.
    auto fail = orrinTest("interactive-sample-fail.json", "fail", "2.5");
    EXPECT_NE(fail.output.find("status: 1"), std::string::npos) << fail.output;
    EXPECT_NE(fail.output.find("\"crownSteps\": 180"), std::string::npos) << fail.output;
    EXPECT_GE(fail.screenshots, 2u);

    auto silent = orrinTest("interactive-sample-silent.json", "silent", "2");
    EXPECT_NE(silent.output.find("status: 2"), std::string::npos) << silent.output;
    EXPECT_NE(silent.output.find("\"tapped\": false"), std::string::npos) << silent.output;
    EXPECT_GE(silent.screenshots, 2u) << "the first screen and the no-input one";
}

TEST(OrrinTestWearer, ABadWearerScriptIsRefusedBeforeAnythingRuns)
{
    std::string dir = std::string(std::getenv("ORRIN_TEST_OUTPUT") ? std::getenv("ORRIN_TEST_OUTPUT") : "/tmp") + "/wearer";
    fs::create_directories(dir);
    std::string bad = dir + "/bad.json";
    FILE* f = std::fopen(bad.c_str(), "w");
    std::fputs(R"({"steps": [{"action": "crown", "degrees": -5}]})", f);
    std::fclose(f);
    core::TemporaryWatchRoot root;
    // Started directly because orrinTest takes scripts only from the source tree and doesn't
    // return the exit status.
    ClientProcess orrin(ClientProcess::buildProgram("orrin"),
                        {"test", "9004", "--wearer", bad, "--root", root.hostPath()},
                        {std::string("ORRIN_EXTENSIONS_DIR=") + WEARER_TEST_EXTENSIONS_DIR});
    std::string output;
    while (auto line = orrin.readLine(30000))
        output += *line + "\n";
    // The shift takes the exit code out of a wait status: 512 >> 8 is 2, while death by signal 9
    // would give 0.
    EXPECT_EQ(orrin.kill(0) >> 8, 2) << output;
}

// tests/app/CheckwellProcess_test.cpp
// Checkwell started as its own process against the stand-in daemon and service host: it plays a scenario to
// its end, leaves a picture of each screen it showed, and exits cleanly when asked to stop.
#include <Core/Condition.h>
#include <Core/Json.h>
#include <Core/TemporaryWatchRoot.h>
#include <sim/orrin/DaemonState.h>
#include <tests/engine/ChildProcess.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Polls (real time, bounded: a safety limit only) until `pred` holds.
bool eventually(const std::function<bool()>& pred, double seconds)
{
    auto c = core::Condition::create();
    for (double waited = 0; waited < seconds; waited += 0.05) {
        if (pred())
            return true;
        std::unique_lock lock(c->mutex());
        c->waitForRealSeconds(lock, 0.05, [] { return false; });
    }
    return pred();
}

core::Dictionary readJson(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    core::ErrorPtr error;
    auto value = core::Json::parse(text.str(), &error);
    return value.ifDictionary() ? *value.ifDictionary() : core::Dictionary();
}

size_t picturesIn(const fs::path& folder)
{
    size_t count = 0;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            count += entry.path().extension() == ".png" ? 1 : 0;
    return count;
}

struct Run {
    std::string device;
    std::string scenario;
};

class CheckwellProcess : public ::testing::TestWithParam<Run> {};

}

TEST_P(CheckwellProcess, PlaysTheScenarioLeavesPicturesAndExitsCleanly)
{
    const auto& run = GetParam();
    core::TemporaryWatchRoot root;
    const char* output = std::getenv("ORRIN_TEST_OUTPUT");
    const fs::path shots = fs::path(output ? output : root.hostPath()) / "app" /
                           ("process-" + fs::path(run.device).stem().string() + "-" + fs::path(run.scenario).stem().string());
    fs::remove_all(shots);
    fs::create_directories(shots);
    ::setenv("ORRIN_DEVICE", (fs::path(APP_DEVICES_DIR) / run.device).c_str(), 1);
    ::setenv("ORRIN_EXTENSIONS_DIR", APP_SAMPLE_EXTENSIONS_DIR, 1);
    const std::string report = root.hostPath() + "/report.json";

    ChildProcess daemon(ChildProcess::buildProgram("checkwelld"), {});
    ASSERT_TRUE(daemon.waitForLine("ready"));
    ChildProcess host(ChildProcess::buildProgram("servicehost"),
                      {"--scenario", std::string(APP_SCENARIOS_DIR) + "/" + run.scenario, "--report", report,
                       "--enroll-timeout", "60"});
    ASSERT_TRUE(host.waitForLine("ready"));
    ::setenv("ORRIN_SCREENSHOTS", shots.c_str(), 1);
    ChildProcess app(ChildProcess::buildProgram("Checkwell"), {});
    ::unsetenv("ORRIN_SCREENSHOTS");
    ASSERT_GT(app.pid(), 0);

    ASSERT_TRUE(host.waitForLine("done", 180000)) << "the host did not finish " << run.scenario;
    // The app tells the daemon once the session is over: its last state is inactive, with the suite's history.
    ASSERT_TRUE(eventually([] {
        auto state = orrin::DaemonState::readLast();
        return state && state->phase() == orrin::DaemonState::kPhaseInactive;
    }, 60));
    auto state = orrin::DaemonState::readLast();
    EXPECT_EQ(state->historyCount(), 1u);
    auto results = readJson(report).get("results");
    ASSERT_TRUE(results && results->ifArray());
    EXPECT_EQ(results->ifArray()->size(), 2u);
    EXPECT_TRUE(app.isRunning()) << "the app stays on its final screen until it is closed";

    // Waiting, the suite, and the final screen at least, each written once.
    EXPECT_TRUE(eventually([&] { return picturesIn(shots) >= 3; }, 30)) << picturesIn(shots) << " pictures";

    // Asked to stop, the app terminates the regular way and exits with status 0.
    int status = app.terminate();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::unsetenv("ORRIN_DEVICE");
    ::unsetenv("ORRIN_EXTENSIONS_DIR");
}

INSTANTIATE_TEST_SUITE_P(Watches, CheckwellProcess,
                         ::testing::Values(Run{"watch-regular.json", "two-tests.json"},
                                           Run{"watch-compact.json", "two-tests.json"}),
                         [](const auto& info) {
                             return info.param.device == "watch-regular.json" ? std::string("Regular")
                                                                              : std::string("Compact");
                         });

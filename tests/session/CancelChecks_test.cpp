// The host cancels two checks while they wait: the accessory check for a dock that never comes and the
// Bluetooth scan mid-scan. Neither gets a status, the next test is not held up, and the radio is left as found.
#include <gtest/gtest.h>
#include <tests/support/OrrinRun.h>

using namespace orrintest;

TEST(CancelChecks, TheAccessoryCheckAndTheScanCancelledMidWaitGiveNoStatusAndLeaveTheRadio)
{
    auto run = OrrinRun::start("session-cancel-checks", "regular", {"session"},
                               {"--device", "watch-regular", "--scenario",
                                sourceDir() + "/sim/scenarios/cancel-checks.json", "--time-limit", "120"});
    run->finish(150);
    SCOPED_TRACE(run->output);
    auto line = [&](const char* test) {
        auto at = run->output.rfind(std::string("\n") + test);
        return at == std::string::npos ? std::string() : run->output.substr(at + 1, run->output.find('\n', at + 1) - at - 1);
    };
    EXPECT_NE(line("Diagnostic-2532").find(" 0 "), std::string::npos) << "the test before runs as usual";
    EXPECT_NE(line("Diagnostic-3907").find("-901"), std::string::npos);
    EXPECT_NE(line("Diagnostic-4008").find("-901"), std::string::npos);
    EXPECT_NE(run->output.find("session completed"), std::string::npos);

    const std::string app = run->log("Checkwell");
    EXPECT_NE(app.find("Test 3907 ended with"), std::string::npos);
    EXPECT_NE(app.find("Test 4008 ended with"), std::string::npos);
    EXPECT_EQ(app.find("did not end after being cancelled"), std::string::npos) << "both end by themselves";
    EXPECT_NE(app.find("Initial Bluetooth power state is ON"), std::string::npos);
    EXPECT_EQ(app.find("Set BT module power: OFF"), std::string::npos) << "a radio found on stays on";
}

// `orrin session` as a user runs it: the real daemon, app and extensions on the shipped watches, with the
// scenario played by the service host; the report must say what happened.
#include <tests/session/SessionRun.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sessiontest;


TEST_F(SessionRun, TheFaultyWatchCannotEnrolAndSaysSo)
{
    // The faulty watch answers no serial number: the app opens no session, so the host starts nothing; the app
    // ends with its profile error and the command says why and stops the host that still waits.
    EXPECT_EQ(run({"--device", "watch-faulty"}), 1) << m_output;
    EXPECT_EQ(session().get("outcome"), core::Value("ended with an error"));
    EXPECT_EQ(host().get("enrolled"), core::Value(false));
    EXPECT_EQ(host().get("stopped"), core::Value(true)) << "the host waiting for an enrolment was told to stop";
    EXPECT_TRUE(array(host().find("started")).empty());
    EXPECT_TRUE(array(host().find("results")).empty());
    EXPECT_EQ(daemon().get("phaseName"), core::Value("Inactive"));
    EXPECT_EQ(stateErrors(), std::vector<int64_t>{0});
    EXPECT_NE(m_output.find("orrin session: the app opened no session with the service host: it could not enrol the "
                            "watch and ended with COULD_NOT_PROFILE (state error 0"),
              std::string::npos)
        << m_output;
    // The error panel; the waiting screen before it is pictured only when the main run loop went idle on it
    // (the failed enrolment can come first).
    expectScreenshots(1);
    expectEveryProcessStopped();
}

TEST_F(SessionRun, TheHostDroppingTheConnectionEndsTheSessionCleanly)
{
    EXPECT_EQ(run({"--scenario", std::string(SESSION_SCENARIOS) + "/drop.json"}), 1) << m_output;
    EXPECT_EQ(session().get("outcome"), core::Value("ended with an error"));
    auto statuses = oneResultPerStartedTest();
    EXPECT_EQ(statuses.size(), 2u);
    EXPECT_EQ(host().get("endedBy"), core::Value("drop"));
    // The app lost its host: the session ended with the state's "other error" and went inactive.
    EXPECT_EQ(daemon().get("phaseName"), core::Value("Inactive"));
    EXPECT_EQ(stateErrors(), std::vector<int64_t>{4});
    EXPECT_NE(m_output.find("the service host dropped the connection after 2 of 2 started tests had a result"),
              std::string::npos)
        << m_output;
    expectEveryProcessStopped();
}

TEST_F(SessionRun, AScenarioGivesAnInteractiveTestItsWearer)
{
    EXPECT_EQ(run({"--scenario", std::string(SESSION_SCENARIOS) + "/interactive.json"}), 0) << m_output;
    auto statuses = oneResultPerStartedTest();
    EXPECT_EQ(statuses, (std::map<int64_t, int64_t>{{9004, 0}})) << "the wearer tapped and turned the crown\n" << m_output;
    expectEveryProcessStopped();
}

TEST_F(SessionRun, ACrashingExtensionGetsItsResultAndTheSuiteGoesOn)
{
    EXPECT_EQ(run({"--scenario", std::string(SESSION_SCENARIOS) + "/crash.json"}), 0) << m_output;
    EXPECT_EQ(session().get("outcome"), core::Value("completed"));
    auto statuses = oneResultPerStartedTest();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[9901], -914);   // ended without a result
    EXPECT_EQ(statuses[3738], 0);
    EXPECT_EQ(statuses[3744], -101);
    EXPECT_NE(m_output.find("-914  extension ended without a result"), std::string::npos) << m_output;
    EXPECT_EQ(array(daemon().find("history")).size(), 1u);
    expectEveryProcessStopped();
}

TEST_F(SessionRun, CtrlCStopsEveryProcessAndStillReports)
{
    // Once the app has a session, interrupt.
    auto child = startActive({"--scenario", std::string(SESSION_SCENARIOS) + "/drop.json"});
    ASSERT_TRUE(child);
    ::kill(child->pid(), SIGINT);
    auto exit = child->wait();
    m_output = readFile(m_scratch / "orrin.out");
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 130) << m_output;
    readReport();
    EXPECT_EQ(session().get("outcome"), core::Value("interrupted"));
    EXPECT_NE(m_output.find("interrupted; stopping every process"), std::string::npos);
    expectEveryProcessStopped();
}

TEST_F(SessionRun, ATestAndTheProfileAsANewUserAsksForThem)
{
    // No inputs given: the test takes the default scenario's, and gives a result.
    EXPECT_EQ(command({"test", "4282", "--root", (m_scratch / "test-root").string()}), 0) << m_output;
    EXPECT_NE(m_output.find("inputs: the default scenario"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("status: 0 ("), std::string::npos) << m_output;

    EXPECT_EQ(command({"profile", "--filter", "Camera", "--root", (m_scratch / "profile-root").string()}), 2);
    EXPECT_EQ(m_output.rfind("orrin profile: unknown component type Camera", 0), 0u) << m_output;
    EXPECT_EQ(std::count(m_output.begin(), m_output.end(), '\n'), 1) << m_output;
}

TEST_F(SessionRun, WhenTheAppDiesOrBlocksTheProblemLineNamesItAndHow)
{
    struct Case {
        const char* scenario;
        int signal;
        const char* problem;   // how the problem line begins
    };
    const Case cases[] = {
        {"slow.json", SIGKILL, "orrin session: Checkwell killed by signal 9"},
        // The host's question gets no answer from the stopped app; the host then gives up.
        {"stalled.json", SIGSTOP,
         "orrin session: Checkwell is stopped and did not answer the host's queryAvailableTests within 1 s"},
    };
    for (const auto& c : cases) {
        const fs::path root = m_scratch / (std::string("root-") + c.scenario);
        auto child = startActive({"--scenario", std::string(SESSION_SCENARIOS) + "/" + c.scenario, "--root",
                                  root.string()});
        ASSERT_TRUE(child) << c.scenario;
        int app = 0;
        for (const auto& [pid, name] : processesOf(fs::canonical(root).string()))
            if (name == "Checkwell")
                app = pid;
        ASSERT_GT(app, 0) << c.scenario << ": the app is not running";
        ::kill(app, c.signal);
        auto exit = child->wait();
        m_output = readFile(m_scratch / "orrin.out");
        EXPECT_EQ(exit.code, 1) << m_output;
        size_t line = m_output.find("orrin session: ");
        ASSERT_NE(line, std::string::npos) << m_output;
        EXPECT_EQ(m_output.find(c.problem, line), line) << m_output;
        EXPECT_NE(m_output.find("; then servicehost exited with code 1", line), std::string::npos) << m_output;
        for (const auto& [pid, name] : processesOf(fs::canonical(root).string()))
            ADD_FAILURE() << c.scenario << ": still running: " << pid << " " << name;
    }
}

TEST_F(SessionRun, KillingOrrinOutrightEndsEveryProgramItStarted)
{
    auto child = startActive({"--scenario", std::string(SESSION_SCENARIOS) + "/slow.json", "--root",
                              (m_scratch / "root").string()});
    ASSERT_TRUE(child);
    std::string root = fs::canonical(m_scratch / "root").string();
    ASSERT_GE(processesOf(root).size(), 3u) << "daemon, host and app run";
    ::kill(child->pid(), SIGKILL);
    child->wait();
    // They go within a few seconds (a generous bound; it takes milliseconds).
    std::vector<std::pair<int, std::string>> left = processesOf(root);
    for (int i = 0; i < 250 && !left.empty(); ++i) {
        usleep(20000);
        left = processesOf(root);
    }
    for (const auto& [pid, name] : left)
        ADD_FAILURE() << "still running after orrin was killed: " << pid << " " << name;
    for (const auto& [pid, name] : left)
        ::kill(pid, SIGKILL);
}

TEST_F(SessionRun, BadCommandLinesAreOneLineAndExitTwo)
{
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"--device", "tiny"}, "orrin session: no device profile named tiny (choose from watch-compact, watch-compact-storedemo, watch-faulty, watch-regular, watch-storedemo) (see orrin session --help)\n"},
        {{"--scenario", "/nowhere.json"}, "orrin session: no scenario file /nowhere.json (see orrin session --help)\n"},
        {{"--time-limit", "soon"}, "orrin session: bad --time-limit soon (expected seconds, more than 0) (see orrin session --help)\n"},
        {{"--colour"}, "orrin session: unknown option --colour (see orrin session --help)\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), 2);
        EXPECT_EQ(m_output, c.line);
        EXPECT_FALSE(fs::exists(out() / "report.json"));
    }
}

TEST_F(SessionRun, AWearerWhoWalksAwayLeavesTheTestToItsOwnTimeOutAndTheSuiteGoesOn)
{
    // A quarter turn of the crown, then nobody: the crown test's partial-input time-out (1 s) ends it with 1.
    EXPECT_EQ(run({"--scenario", std::string(SESSION_SCENARIOS) + "/walks-away.json"}), 0) << m_output;
    EXPECT_EQ(session().get("outcome"), core::Value("completed"));
    auto statuses = oneResultPerStartedTest();
    EXPECT_EQ(statuses, (std::map<int64_t, int64_t>{{3983, 1}, {3738, 0}})) << m_output;
    for (const auto& r : array(host().find("results"))) {
        if (dict(&r).get("testId") != core::Value(3983))
            continue;
        EXPECT_LT(dict(&r).get("duration").value_or(core::Value(99)).doubleValue(), 10)
            << "ended by the test's own time-out, not the host's";
    }
    expectEveryProcessStopped();
}

TEST_F(SessionRun, ATestKilledMidTestGivesOneResultAndTheNextTestStarts)
{
    auto child = startActive({"--scenario", std::string(SESSION_SCENARIOS) + "/killed-test.json", "--root",
                              (m_scratch / "root").string()});
    ASSERT_TRUE(child);
    const std::string root = fs::canonical(m_scratch / "root").string();
    int test = 0;
    for (int i = 0; i < 500 && !test && !child->poll(); ++i) {
        for (const auto& [pid, name] : processesOf(root))
            if (name == "Diagnostic-4154")
                test = pid;
        if (!test)
            usleep(20000);
    }
    ASSERT_GT(test, 0) << "the orientation test never ran";
    usleep(500000);   // well into the test: it waits up to 20 s for the watch to be held face up
    ::kill(test, SIGKILL);
    auto exit = child->wait();
    m_output = readFile(m_scratch / "orrin.out");
    readReport();
    EXPECT_EQ(exit.code, 0) << m_output;
    EXPECT_EQ(session().get("outcome"), core::Value("completed"));
    auto statuses = oneResultPerStartedTest();
    EXPECT_EQ(statuses, (std::map<int64_t, int64_t>{{4154, -914}, {3738, 0}})) << m_output;
    expectEveryProcessStopped();
}

TEST_F(SessionRun, TheTimeLimitStopsEveryProcessAndSaysWhichTestWasRunning)
{
    // The battery usage archive takes five seconds; the session may take four.
    EXPECT_EQ(run({"--scenario", std::string(SESSION_SCENARIOS) + "/slow.json", "--time-limit", "4"}), 1) << m_output;
    EXPECT_EQ(session().get("outcome"), core::Value("failed"));
    EXPECT_NE(m_output.find("orrin session: the time limit of 4 s ran out while Diagnostic-3743 (suite \"Slow suite\") "
                            "was running; every process was stopped"),
              std::string::npos)
        << m_output;
    expectEveryProcessStopped();
}

// `orrin session` as a user runs it: the real daemon, app and extensions on the shipped watches, with the
// scenario played by the service host; the report must say what happened.
#include <Core/Json.h>
#include <sim/orrin/ProcessSupervisor.h>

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

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const core::Dictionary& dict(const core::Value* v)
{
    static const core::Dictionary empty;
    return v && v->ifDictionary() ? *v->ifDictionary() : empty;
}

const core::Array& array(const core::Value* v)
{
    static const core::Array empty;
    return v && v->ifArray() ? *v->ifArray() : empty;
}

// One run of `orrin session` in a private folder: programs from the build, extensions from the build plus the
// session tests' own.
class SessionRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/orrin-session-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_scratch = name;
        std::string build = env("ORRIN_BUILD_DIR");
        ASSERT_FALSE(build.empty());
        m_build = build;
        fs::create_directories(m_scratch / "bin");
        for (const char* program : {"watchd", "checkwelld", "servicehost", "Checkwell"})
            fs::create_symlink(m_build / "bin" / program, m_scratch / "bin" / program);
        fs::create_directories(m_scratch / "extensions");
        for (const fs::path& folder : {fs::path(env("ORRIN_EXTENSIONS_DIR")), fs::path(SESSION_EXTRA_EXTENSIONS)})
            for (const auto& entry : fs::directory_iterator(folder))
                fs::create_symlink(entry.path(), m_scratch / "extensions" / entry.path().filename());
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_scratch);
        else
            std::fprintf(stderr, "kept %s\n", m_scratch.c_str());
    }

    fs::path out() const { return m_scratch / "out"; }

    std::vector<int64_t> stateErrors() const
    {
        std::vector<int64_t> codes;
        for (const auto& e : array(daemon().find("errors")))
            codes.push_back(dict(&e).get("code").value_or(core::Value()).integerValue());
        return codes;
    }

    void expectScreenshots(size_t atLeast) const
    {
        auto shots = array(m_report.find("screenshots"));
        EXPECT_GE(shots.size(), atLeast) << "the app left too few pictures of its screens";
        for (const auto& shot : shots)
            EXPECT_TRUE(fs::exists(out() / "screenshots" / shot.stringValue())) << shot.stringValue();
    }

    std::unique_ptr<orrin::ChildProcess> start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> args{"session", "--out", out().string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        return spawn(args);
    }

    // Runs another orrin command to its end; answers its exit code (its output in m_output).
    int command(const std::vector<std::string>& args)
    {
        auto child = spawn(args);
        if (!child)
            return -1;
        auto exit = child->wait();
        m_output = readFile(m_scratch / "orrin.out");
        return exit.exited ? exit.code : 128 + exit.signal;
    }

    std::unique_ptr<orrin::ChildProcess> spawn(const std::vector<std::string>& args)
    {
        fs::remove(m_scratch / "orrin.out");
        std::string error;
        auto child = orrin::ChildProcess::spawn({"orrin", (m_build / "bin/orrin").string(), args,
                                                 {{"ORRIN_BIN_DIR", (m_scratch / "bin").string()},
                                                  {"ORRIN_EXTENSIONS_DIR", (m_scratch / "extensions").string()}},
                                                 (m_scratch / "orrin.out").string()},
                                                &error);
        EXPECT_TRUE(child) << error;
        return child;
    }

    // Runs the session to its end; answers orrin's exit and its report.
    int run(const std::vector<std::string>& arguments)
    {
        auto child = start(arguments);
        if (!child)
            return -1;
        auto exit = child->wait();
        m_output = readFile(m_scratch / "orrin.out");
        if (fs::exists(out() / "report.json"))
            readReport();
        return exit.exited ? exit.code : 128 + exit.signal;
    }

    void readReport()
    {
        core::ErrorPtr error;
        core::Value report = core::Json::parse(readFile(out() / "report.json"), &error);
        ASSERT_FALSE(error) << "no report: " << m_output;
        m_report = *report.ifDictionary();
    }

    const core::Dictionary& host() const { return dict(m_report.find("serviceHost")); }
    const core::Dictionary& daemon() const { return dict(m_report.find("daemon")); }
    const core::Dictionary& session() const { return dict(m_report.find("session")); }

    // Identifier -> status of the results, checking that every started test has exactly one.
    std::map<int64_t, int64_t> oneResultPerStartedTest() const
    {
        std::map<int64_t, int64_t> statuses;
        std::multiset<int64_t> started;
        for (const auto& s : array(host().find("started")))
            started.insert(dict(&s).get("testId").value_or(core::Value()).integerValue());
        std::multiset<int64_t> answered;
        for (const auto& r : array(host().find("results"))) {
            int64_t id = dict(&r).get("testId").value_or(core::Value()).integerValue();
            answered.insert(id);
            statuses[id] = dict(&r).get("statusCode").value_or(core::Value()).integerValue();
        }
        EXPECT_EQ(started, answered) << m_output;
        for (int64_t id : started)
            EXPECT_EQ(started.count(id), 1u) << id;
        return statuses;
    }

    void expectEveryProcessStopped() const
    {
        auto processes = array(m_report.find("processes"));
        ASSERT_EQ(processes.size(), 4u) << "watchd, checkwelld, servicehost and the app";
        for (const auto& p : processes) {
            const auto& d = dict(&p);
            EXPECT_FALSE(d.get("killed").value_or(core::Value(true)).boolValue()) << d.description();
            EXPECT_TRUE(d.contains("exit"));
        }
        // Nothing of this watch runs on: no process has our root in its environment.
        for (const auto& [pid, name] : processesOf(session().get("root").value_or(core::Value("")).stringValue()))
            ADD_FAILURE() << "still running: " << pid << " " << name;
    }

    // The processes (pid, program name) whose environment names `root` as their watch root.
    static std::vector<std::pair<int, std::string>> processesOf(const std::string& root)
    {
        std::vector<std::pair<int, std::string>> found;
        std::string mark = "ORRIN_ROOT=" + root;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::string environ = readFile(entry.path() / "environ");
            for (size_t at = 0; (at = environ.find(mark, at)) != std::string::npos; at += mark.size())
                if ((at == 0 || environ[at - 1] == '\0') &&
                    (at + mark.size() == environ.size() || environ[at + mark.size()] == '\0')) {
                    std::string name = readFile(entry.path() / "comm");
                    if (!name.empty() && name.back() == '\n')
                        name.pop_back();
                    found.emplace_back(std::atoi(entry.path().filename().c_str()), name);
                    break;
                }
        }
        return found;
    }

    // Starts a session and waits until the app has one with the host (the progress line says "Active").
    std::unique_ptr<orrin::ChildProcess> startActive(const std::vector<std::string>& arguments)
    {
        auto child = start(arguments);
        if (!child)
            return child;
        bool active = false;
        for (int i = 0; i < 3000 && !active && !child->poll(); ++i) {
            active = readFile(m_scratch / "orrin.out").find("Active") != std::string::npos;
            if (!active)
                usleep(20000);
        }
        EXPECT_TRUE(active) << readFile(m_scratch / "orrin.out");
        return child;
    }

    fs::path m_scratch;
    fs::path m_build;
    std::string m_output;
    core::Dictionary m_report;
};

}

TEST_F(SessionRun, TheDefaultSuiteOnTheRegularAndCompactWatches)
{
    // What the seeds of each watch make the checks find (sim/seeds/README.md): the regular watch has crash
    // reports, a successful backup and a completed temperature trap; the compact one has no seeds at all.
    struct Case {
        const char* device;
        std::map<int64_t, int64_t> statuses;
    };
    const Case cases[] = {
        {"watch-regular", {{4282, 0}, {3738, 0}, {3745, 0}, {3744, -101}, {3732, 0}, {3743, 0},
                           {4001, 900}, {4000, 0}, {4003, 0}, {4007, 0}, {4005, 0}, {4008, 0}, {4002, 0}, {3907, 0},
                           {2532, 0}}},
        {"watch-compact", {{3738, -101}, {3745, 0}, {3744, 0}, {3732, 0},
                           {4001, 900}, {4000, 0}, {4003, 0}, {4007, 0}, {4005, 0}, {4008, 0}, {4002, 2150}, {3907, 900},
                           {2532, 900}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        fs::remove_all(out());
        EXPECT_EQ(run({"--device", c.device}), 0) << m_output;
        EXPECT_EQ(session().get("outcome"), core::Value("completed"));
        auto statuses = oneResultPerStartedTest();
        EXPECT_EQ(statuses.size(), 18u);
        for (const auto& [id, status] : c.statuses)
            EXPECT_EQ(statuses[id], status) << "Diagnostic-" << id;
        // The host ended the session without an error and the app took that end, not a lost host.
        EXPECT_EQ(host().get("endedBy"), core::Value("host"));
        EXPECT_TRUE(host().get("endCode")->isNull());
        EXPECT_EQ(host().get("appDisconnected"), core::Value(true));
        EXPECT_EQ(daemon().get("phaseName"), core::Value("Inactive"));
        auto history = array(daemon().find("history"));
        ASSERT_EQ(history.size(), 2u);
        EXPECT_EQ(dict(&history[0]).get("testSuiteName"), core::Value("Sensor and radio checks"));
        EXPECT_EQ(dict(&history[1]).get("testSuiteName"), core::Value("Automatic checks"));
        EXPECT_EQ(dict(&history[0]).get("skipped"), core::Value(false));
        EXPECT_EQ(stateErrors(), std::vector<int64_t>{});
        EXPECT_EQ(dict(daemon().find("sessionSettings")).get("deviceIdentifier"), core::Value("ORRIN-SIM-0001"));
        if (std::string(c.device) == "watch-regular") {
            // The regular watch's seeds give the profile its history: the root log's header, the setup
            // preference and the battery's shutdown records.
            core::Dictionary system, battery;
            for (const auto& component : array(host().find("profile"))) {
                const auto& d = dict(&component);
                if (d.get("type") == core::Value("System"))
                    system = d;
                if (d.get("type") == core::Value("Battery"))
                    battery = d;
            }
            EXPECT_EQ(system.get("lastRestoreDate"), core::Value("2026-11-02T08:30:00Z"));
            EXPECT_EQ(system.get("lastUpdateDate"), core::Value("2026-12-06T05:46:40Z"));
            EXPECT_EQ(system.get("setupCompletedDate"), core::Value("2026-11-02T09:12:44Z"));
            EXPECT_EQ(array(battery.find("shutdownLog")).size(), 3u) << battery.description();
        }
        // Waiting, the suite running, its progress, complete: a picture of each at least.
        expectScreenshots(4);
        // The table names every test once.
        for (const auto& [id, status] : statuses)
            EXPECT_NE(m_output.find("Diagnostic-" + std::to_string(id) + "  "), std::string::npos) << id;
        EXPECT_NE(m_output.find("18 tests: "), std::string::npos);
        expectEveryProcessStopped();
    }
}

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

TEST_F(SessionRun, WhenTheAppDiesFirstTheProblemLineNamesItAndHow)
{
    auto child = startActive({"--scenario", std::string(SESSION_SCENARIOS) + "/slow.json", "--root",
                              (m_scratch / "root").string()});
    ASSERT_TRUE(child);
    int app = 0;
    for (const auto& [pid, name] : processesOf(fs::canonical(m_scratch / "root").string()))
        if (name == "Checkwell")
            app = pid;
    ASSERT_GT(app, 0) << "the app is not running";
    ::kill(app, SIGKILL);
    auto exit = child->wait();
    m_output = readFile(m_scratch / "orrin.out");
    EXPECT_EQ(exit.code, 1) << m_output;
    size_t line = m_output.find("orrin session: ");
    ASSERT_NE(line, std::string::npos) << m_output;
    EXPECT_EQ(m_output.find("orrin session: Checkwell killed by signal 9", line), line) << m_output;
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
        {{"--device", "tiny"}, "orrin session: no device profile named tiny (choose from watch-compact, watch-faulty, watch-regular) (see orrin session --help)\n"},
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

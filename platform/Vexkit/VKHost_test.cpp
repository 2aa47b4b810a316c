/*
 * Runs VKHost against real extension processes and checks the result or error of a run, that its
 * completion comes once, and that processes are gone afterwards. The mode in the inputs picks what
 * the sample extension does, and an Outcome catches the completion for the test to wait on. Tests
 * of time limits go through underVirtualTime, which installs a clock they move by hand; the others
 * run in real time. An empty sync on vk_queue() serves as a barrier: what was queued before it is
 * done when it returns, so the list of running tests can be read.
 */
#include <Core/Thread.h>
#include <Core/VirtualClock.h>
#include <Vexbase/testing/VBTestRoot.h>
#include <Vexkit/VKHost.h>
#include <Vexkit/testing/VKTestOutcome.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>

using vexkit_testing::Outcome;

namespace {

constexpr int64_t kSample = 9001;

class Assets final : public VKAssetResponder {
public:
    // Answers within the call and notes the name first. The list has no lock because the test
    // reads it only after the run has completed.
    void getAsset(const std::string& name, Completion completion) override
    {
        requested.push_back(name);
        completion(core::Data::fromString("bytes of " + name));
    }
    std::vector<std::string> requested;
};

// Predicates are left out on purpose of brevity, since the host fills a missing section with an
// empty dictionary. The tests use count 3 as a value that is accepted and 11 as one out of bounds.
core::Dictionary inputs(const std::string& mode, int64_t count = 1)
{
    return core::Dictionary{{"parameters", core::Dictionary{{"mode", mode}}},
                            {"specifications", core::Dictionary{{"count", count}}}};
}

std::shared_ptr<VKHost> sampleHost()
{
    auto host = VKHost::create();
    host->setExtensionsDirectory(VEXKIT_TEST_EXTENSIONS_DIR);
    return host;
}

// With WNOHANG, waitpid gives 0 for a child that still runs and its pid for a zombie; -1 with
// ECHILD means there is no such child left to wait for, so the host has collected it. Finding a
// zombie also reaps it, so ask once per process: a second call would answer true.
bool reaped(int pid) { return ::waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// Begins the sample test in `mode` under a virtual clock and, once it runs, hands its host, the clock, the
// outcome and its process id to `during`.
void underVirtualTime(const std::string& mode,
                      const std::function<void(VKHost&, core::VirtualClock&, Outcome&, int)>& during)
{
    auto clock = core::VirtualClock::create();
    // Installed before the host exists, so that timers made during the run follow this clock.
    core::Clock::install(clock);
    {
        // This scope ends before the clock is taken away, so the host and the outcome are
        // destroyed while the virtual clock is still installed.
        auto host = sampleHost();
        Outcome outcome;
        host->beginDiagnosticWithIdentifier(kSample, inputs(mode), nullptr, outcome.completion());
        // The begin has launched the process already; this lets the queue take it into the running
        // list.
        host->vk_queue()->sync([] {});
        auto pids = host->runningProcessIDs();
        // An ASSERT here would return at once and leave the virtual clock installed for the tests
        // that follow. One inside `during` leaves only that function, so it does no such harm.
        EXPECT_EQ(pids.size(), 1u);
        if (pids.size() == 1)
            during(*host, *clock, outcome, pids[0]);
    }
    core::Clock::install(nullptr);
}

class VKHostTest : public ::testing::Test {
protected:
    VBTestRoot root;
};

}

TEST_F(VKHostTest, ListsInstalledExtensionsFromValidManifestsOnly)
{
    auto host = sampleHost();
    auto sample = host->attributesForIdentifier(kSample);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->version(), "2.5");
    EXPECT_TRUE(sample->isHeadless());
    EXPECT_EQ(host->attributesForIdentifier(1234), nullptr);

    std::string folder = root.path() + "/extensions";
    std::filesystem::create_directories(folder);
    // Copies the sample under another number, so the entries below differ in their manifests and
    // not in what they would run.
    auto copyAs = [&](int number) {
        std::filesystem::copy_file(sample->executablePath(), folder + "/Diagnostic-" + std::to_string(number));
    };
    auto manifest = [&](int number, const std::string& text) {
        std::ofstream(folder + "/Diagnostic-" + std::to_string(number) + ".manifest.json") << text;
    };
    // Written before 3 on purpose of the order check: as text "Diagnostic-20" sorts ahead of
    // "Diagnostic-3", so finding 3 first shows that the list goes by number.
    copyAs(20);
    manifest(20, R"({"identifier": 20, "version": "1.0", "headless": false, "executable": "Diagnostic-20"})");
    copyAs(3);
    manifest(3, R"({"identifier": 3, "version": "0.9", "headless": true, "executable": "Diagnostic-3"})");
    // From here on, a manifest is wrong in one point. Where that point is not the executable
    // itself, the executable is copied too, so its absence cannot be what keeps the entry out; 9
    // is the one without a file.
    copyAs(4);
    manifest(4, R"({"identifier": 5, "version": "1.0", "headless": true, "executable": "Diagnostic-4"})");
    copyAs(6);
    manifest(6, R"({"identifier": 6, "version": "1.0", "headless": true, "executable": "../../bin/sh"})");
    copyAs(7);
    manifest(7, R"({"identifier": 7, "version": 1, "headless": true, "executable": "Diagnostic-7"})");
    copyAs(8);
    manifest(8, "not json");
    manifest(9, R"({"identifier": 9, "version": "1.0", "headless": true, "executable": "Diagnostic-9"})");

    host->setExtensionsDirectory(folder);
    auto list = host->availableDiagnostics();
    ASSERT_EQ(list.size(), 2u) << "mismatched number, foreign executable, bad types, bad JSON and no executable";
    EXPECT_EQ(list[0]->identifier(), 3);
    EXPECT_EQ(list[0]->version(), "0.9");
    EXPECT_EQ(list[1]->identifier(), 20);
    EXPECT_FALSE(list[1]->isHeadless());
}

TEST_F(VKHostTest, APassingRunReturnsDataAndAReadableResultFile)
{
    auto host = sampleHost();
    Outcome outcome;
    host->beginDiagnosticWithIdentifier(kSample, inputs("pass", 3), nullptr, outcome.completion());
    ASSERT_TRUE(outcome.wait());
    // The process has ended by now, so the data and the file below must outlast it.
    auto result = outcome.result();
    ASSERT_TRUE(result) << "error " << outcome.errorCode();
    EXPECT_EQ(result->statusCode(), 0);
    auto data = result->data();
    EXPECT_EQ(data.get("count"), core::Value(3)) << "specifications were validated and kept";
    EXPECT_EQ(data.get("mainQueueRanDuringStart"), core::Value(true)) << "the main run loop turned while start blocked";
    EXPECT_EQ(data.get("startOnMainThread"), core::Value(false)) << "a check runs on its own thread";
    ASSERT_EQ(result->files().size(), 1u);
    std::ifstream file(result->files()[0]);
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "result file");
    // By the time a completion is heard, its test has left the running list.
    EXPECT_EQ(host->runningDiagnosticsCount(), 0u);
}

TEST_F(VKHostTest, RunsThatGiveNoStatusCompleteOnceWithAnError)
{
    struct Case {
        const char* name;
        core::Dictionary inputs;
        int64_t code;
    };
    // The third case is turned down by the host before a process starts, the first two by the
    // extension's validators; all three give the same code. In the last three the test does run
    // but leaves no status behind.
    const Case cases[] = {
        {"a validator refuses", inputs("no such mode"), VKErrorInvalidInputs},
        {"specifications out of bounds", inputs("pass", 11), VKErrorInvalidInputs},
        {"parameters not a dictionary", core::Dictionary{{"parameters", "mode=pass"}}, VKErrorInvalidInputs},
        {"the child kills itself", inputs("crash"), VKErrorNoResult},
        {"the child exits in start", inputs("exit"), VKErrorNoResult},
        {"finished without a status", inputs("nostatus"), VKErrorNoResult},
    };
    // One host serves all the cases, so they also show that a failed run frees its identifier:
    // otherwise the next begin would report VKErrorRefused.
    auto host = sampleHost();
    for (const auto& c : cases) {
        Outcome outcome;
        host->beginDiagnosticWithIdentifier(kSample, c.inputs, nullptr, outcome.completion());
        ASSERT_TRUE(outcome.wait()) << c.name;
        EXPECT_EQ(outcome.result(), nullptr) << c.name;
        EXPECT_EQ(outcome.errorDomain(), VKErrorDomain) << c.name;
        EXPECT_EQ(outcome.errorCode(), c.code) << c.name;
        EXPECT_EQ(outcome.calls(), 1) << c.name;
    }
}

TEST_F(VKHostTest, LaunchesThatCannotStart)
{
    auto host = sampleHost();
    Outcome unknown;
    host->beginDiagnosticWithIdentifier(4242, inputs("pass"), nullptr, unknown.completion());
    ASSERT_TRUE(unknown.wait());
    EXPECT_EQ(unknown.errorCode(), VKErrorUnknownDiagnostic);

    Outcome first, second;
    // A hanging test holds the identifier for as long as needed, so the second begin is bound to
    // meet it.
    host->beginDiagnosticWithIdentifier(kSample, inputs("hang"), nullptr, first.completion());
    host->beginDiagnosticWithIdentifier(kSample, inputs("pass"), nullptr, second.completion());
    ASSERT_TRUE(second.wait());
    EXPECT_EQ(second.errorCode(), VKErrorRefused) << "one run per identifier at a time";
    host->cancelAllDiagnostics();
    ASSERT_TRUE(first.wait());

    // An executable that is not a test extension ends before it takes its inputs.
    std::string folder = root.path() + "/extensions";
    std::filesystem::create_directories(folder);
    // Exit code 0 does not help: the script never took its inputs, so this counts as a failed
    // launch and not as a run without a result.
    std::ofstream(folder + "/Diagnostic-5") << "#!/bin/sh\nexit 0\n";
    // A file written through a stream is not executable, and the launch would then fail for that
    // reason instead of the one tested here.
    std::filesystem::permissions(folder + "/Diagnostic-5", std::filesystem::perms::owner_all);
    std::ofstream(folder + "/Diagnostic-5.manifest.json")
        << R"({"identifier": 5, "version": "1.0", "headless": true, "executable": "Diagnostic-5"})";
    host->setExtensionsDirectory(folder);
    Outcome foreign;
    host->beginDiagnosticWithIdentifier(5, inputs("pass"), nullptr, foreign.completion());
    ASSERT_TRUE(foreign.wait());
    EXPECT_EQ(foreign.errorCode(), VKErrorLaunchFailed);
}

TEST_F(VKHostTest, CancelEndsAHangingTest)
{
    auto host = sampleHost();
    Outcome outcome;
    host->beginDiagnosticWithIdentifier(kSample, inputs("hang"), nullptr, outcome.completion());
    // Wait until it runs, then cancel: the test sees isCancelled and finishes without a status.
    for (int i = 0; i < 600 && host->runningDiagnosticsCount() == 0; ++i)
        host->vk_queue()->sync([] {});
    // Read before the cancel, because a test that has ended is no longer listed and its pid would
    // be lost for the check below.
    auto pids = host->runningProcessIDs();
    ASSERT_EQ(pids.size(), 1u);
    host->cancelAllDiagnostics();
    ASSERT_TRUE(outcome.wait());
    EXPECT_EQ(outcome.errorCode(), VKErrorCancelled);
    EXPECT_EQ(outcome.calls(), 1);
    EXPECT_TRUE(reaped(pids[0])) << "no zombie is left";
}

TEST_F(VKHostTest, ATestThatIgnoresCancelIsKilledAfterTheGracePeriod)
{
    underVirtualTime("stuck", [](VKHost& host, core::VirtualClock& clock, Outcome& outcome, int pid) {
        host.cancelAllDiagnostics();
        // The cancel has been passed on when this returns, but the virtual clock has not moved, so
        // the grace period cannot have run out and nothing may have completed.
        host.vk_queue()->sync([] {});
        EXPECT_EQ(outcome.calls(), 0);
        // With the default of 5 seconds this moves the clock by 6, just past the moment at which
        // the test is killed.
        clock.advance(host.limits().cancelGracePeriod + 1);
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.errorCode(), VKErrorCancelled);
        EXPECT_TRUE(reaped(pid));
    });
}

TEST_F(VKHostTest, AChildThatStopsAnsweringIsKilled)
{
    underVirtualTime("hang", [](VKHost& host, core::VirtualClock& clock, Outcome& outcome, int pid) {
        ::kill(pid, SIGSTOP);
        host.vk_queue()->sync([] {});
        // With the default time-out of 15 a step moves the clock by 16 seconds, 48 at most, and
        // then gives the host up to 5 real seconds to act. The loop stops at the first completion.
        for (int i = 0; i < 3 && outcome.calls() == 0; ++i) {
            clock.advance(host.limits().responseTimeout + 1);
            outcome.wait(5);
        }
        ASSERT_EQ(outcome.calls(), 1);
        EXPECT_EQ(outcome.errorCode(), VKErrorNotResponding);
        // SIGKILL also ends a process that SIGSTOP has halted, so it can be reaped without being
        // continued first.
        EXPECT_TRUE(reaped(pid));
    });
}

TEST_F(VKHostTest, AQuietTestIsKeptAliveByAnsweringTheHostsHeartbeatRequests)
{
    // A test that sends nothing while it runs: time passes far beyond the response time-out (twice it, a
    // second at a time, each step given a moment of real time for the answer), and the host, asking for a
    // heartbeat whenever it has heard nothing for a while, hears from it often enough to leave it running.
    underVirtualTime("hang", [](VKHost& host, core::VirtualClock& clock, Outcome& outcome, int) {
        // 30 steps with the default of 15. A single jump of 30 seconds would leave the extension
        // no real time to answer in between.
        const int steps = static_cast<int>(2 * host.limits().responseTimeout);
        for (int i = 0; i < steps && outcome.calls() == 0; ++i) {
            clock.advance(1);
            // Used as a short pause: a time-out is the expected outcome here, and the loop
            // condition looks for a completion.
            outcome.wait(0.05);
        }
        EXPECT_EQ(outcome.calls(), 0) << "error " << outcome.errorCode();
        host.cancelAllDiagnostics();
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.errorCode(), VKErrorCancelled);
    });
}

TEST_F(VKHostTest, AssetRequestsAreAnsweredByTheAppsResponder)
{
    auto host = sampleHost();
    // The host holds the responder weakly, so this variable is what keeps it alive for the run.
    auto assets = std::make_shared<Assets>();
    host->setAssetResponder(assets);
    Outcome outcome;
    host->beginDiagnosticWithIdentifier(kSample, inputs("asset"), nullptr, outcome.completion());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.result());
    EXPECT_EQ(assets->requested, std::vector<std::string>{"pattern-1"});
    EXPECT_EQ(outcome.result()->data().get("asset"), core::Value("bytes of pattern-1"));
    EXPECT_EQ(outcome.result()->data().get("assetOnOtherThread"), core::Value(true));

    // An empty weak pointer locks to null, and the host then answers the request itself with no
    // data.
    host->setAssetResponder({});
    Outcome without;
    host->beginDiagnosticWithIdentifier(kSample, inputs("asset"), nullptr, without.completion());
    ASSERT_TRUE(without.wait());
    ASSERT_TRUE(without.result());
    EXPECT_EQ(without.result()->data().get("asset"), core::Value("<none>")) << "no responder: the test gets nothing";
}

TEST_F(VKHostTest, BrightnessRequestsReachTheHandlerAndForeignFilesAreDropped)
{
    auto host = sampleHost();
    std::mutex mutex;
    std::vector<std::pair<double, bool>> requests;
    // Handlers run on the host's queue while the test reads on its own thread, hence the mutex on
    // both sides.
    host->setScreenBrightnessHandler([&](double b, bool animate) {
        std::lock_guard lock(mutex);
        requests.emplace_back(b, animate);
    });
    Outcome brightness;
    host->beginDiagnosticWithIdentifier(kSample, inputs("brightness"), nullptr, brightness.completion());
    ASSERT_TRUE(brightness.wait());
    {
        std::lock_guard lock(mutex);
        // One request and no more. Comparing with == works because 0.25 has an exact binary form.
        EXPECT_EQ(requests, (std::vector<std::pair<double, bool>>{{0.25, true}}));
    }

    Outcome badFile;
    host->beginDiagnosticWithIdentifier(kSample, inputs("badfile"), nullptr, badFile.completion());
    ASSERT_TRUE(badFile.wait());
    // Dropping files does not spoil the run: the result still arrives, with the one file that
    // passed the check.
    ASSERT_TRUE(badFile.result());
    auto files = badFile.result()->files();
    ASSERT_EQ(files.size(), 1u) << "a path outside the watch root, through a link inside it, a FIFO or a folder "
                                   "is not handed on";
    EXPECT_TRUE(files[0].starts_with(root.path()));
}

TEST_F(VKHostTest, ATestWithAScreenRunsOnTheMainThreadWithItsViewShown)
{
    auto host = sampleHost();
    auto attributes = host->attributesForIdentifier(9002);
    ASSERT_TRUE(attributes);
    EXPECT_FALSE(attributes->isHeadless());
    Outcome outcome;
    // Empty inputs are valid; the host sends three empty sections.
    host->beginDiagnosticWithIdentifier(9002, {}, nullptr, outcome.completion());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.result()) << "error " << outcome.errorCode();
    // A status other than 0 is still a result and not an error, whatever it says about the test.
    EXPECT_EQ(outcome.result()->statusCode(), 1);
    // The window is key and visible once start has returned (appearance follows set-up), not before.
    EXPECT_EQ(outcome.result()->data(), (core::Dictionary{{"setupOnMainThread", true},
                                                         {"startOnMainThread", true},
                                                         {"viewShownInStart", false},
                                                         {"viewShown", true}}));
}

TEST_F(VKHostTest, ATestThatEndedInSetUpIsNeitherStartedNorShownThoughItsFinishComesLater)
{
    auto host = sampleHost();
    Outcome outcome;
    host->beginDiagnosticWithIdentifier(9002, core::Dictionary{{"parameters", core::Dictionary{{"endInSetup", true}}}},
                                        nullptr, outcome.completion());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.result()) << "error " << outcome.errorCode();
    // Negative codes come through unchanged too, so a status below 0 must not be taken for a
    // missing one.
    EXPECT_EQ(outcome.result()->statusCode(), -5);
    // The whole dictionary is compared, so a key too many would fail as well as a wrong value.
    EXPECT_EQ(outcome.result()->data(), (core::Dictionary{{"started", false}, {"appeared", false}}));
}

TEST_F(VKHostTest, TheExtensionGetsOurEnvironmentWithTheGivenVariablesOverItAndItsOwnSocket)
{
    // The sample reports every value of these names in its environment: each is there once, with the value the
    // launch gives it over ours, except the socket's variable, which stays the extension's own.
    ASSERT_NE(std::getenv("PATH"), nullptr);
    auto host = sampleHost();
    Outcome outcome;
    // Covers three situations: a new name, one that we have as well, and the socket's own
    // variable, which a caller must not be able to replace.
    host->beginDiagnosticWithIdentifier(
        kSample, inputs("environment"), nullptr,
        core::Dictionary{{"VK_TEST_ADDED", "added"}, {"HOME", "/given/home"}, {"VK_SOCKET_FD", "7"}},
        outcome.completion());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.result()) << "error " << outcome.errorCode();
    const core::Value* seen = outcome.result()->data().find("environment");
    ASSERT_TRUE(seen && seen->isDictionary());
    struct Case { const char* name; std::string value; };
    // The socket's variable is given as 7 and expected as 3. PATH is not given, so its value has
    // to come from our own environment.
    const Case cases[] = {{"VK_TEST_ADDED", "added"}, {"HOME", "/given/home"}, {"VK_SOCKET_FD", "3"},
                          {"PATH", std::getenv("PATH")}};
    // The expected value is an array of one element; a name present twice in the environment would
    // give two and fail.
    for (const auto& c : cases)
        EXPECT_EQ(seen->ifDictionary()->get(c.name), core::Value(core::Array{core::Value(c.value)})) << c.name;
}

TEST_F(VKHostTest, AnExtensionThatLeavesHelpersHoldingItsSocketEndsAtOnceAndTakesThemWithIt)
{
    // Shell extensions that end before taking their inputs while a helper keeps the socket open: one in the
    // extension's own group, one detached into a session of its own. Each helper sleeps far longer than the
    // response time-out, so only reaping the extension (not the socket's end) can complete the test in time.
    struct Case { const char* what; const char* start; };
    // Both scripts record the helper's pid before they exit. In the second, exec keeps the shell's
    // pid for the sleep, so $$ names the process to look for, and the loop waits until the file
    // has content, or the script could end before the helper had left its own session.
    const Case cases[] = {
        {"a helper in the background", "sleep 30 &\necho $! > \"$PIDFILE\"\n"},
        {"a detached grandchild", "setsid sh -c 'echo $$ > \"$PIDFILE\"; exec sleep 30' &\n"
                                  "while [ ! -s \"$PIDFILE\" ]; do sleep 0.01; done\n"},
    };
    std::string folder = root.path() + "/extensions";
    std::filesystem::create_directories(folder);
    int64_t identifier = 7;
    for (const auto& c : cases) {
        // A new number per case gives it a script, a manifest and a pid file of its own, so
        // nothing is read from the case before.
        std::string name = "Diagnostic-" + std::to_string(identifier);
        std::string pidFile = root.path() + "/" + name + ".pid";
        std::ofstream(folder + "/" + name) << "#!/bin/sh\nexport PIDFILE='" << pidFile << "'\n" << c.start << "exit 0\n";
        std::filesystem::permissions(folder + "/" + name, std::filesystem::perms::owner_all);
        std::ofstream(folder + "/" + name + ".manifest.json")
            << R"({"identifier": )" << identifier << R"(, "version": "1.0", "headless": true, "executable": ")"
            << name << R"("})";
        auto host = sampleHost();
        host->setExtensionsDirectory(folder);
        Outcome outcome;
        auto began = std::chrono::steady_clock::now();
        host->beginDiagnosticWithIdentifier(identifier, inputs("pass"), nullptr, outcome.completion());
        // 10 seconds with the default limits: less than both the 15 of the response time-out and
        // the 30 of the sleep, so neither of them can be what completes the run.
        ASSERT_TRUE(outcome.wait(host->limits().responseTimeout - 5)) << c.what;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_EQ(outcome.errorCode(), VKErrorLaunchFailed) << c.what << " after " << seconds << " s";
        EXPECT_EQ(outcome.calls(), 1) << c.what;
        int helper = 0;
        std::ifstream(pidFile) >> helper;
        // A failed read leaves 0, and kill with pid 0 would address our own process group instead
        // of a helper.
        ASSERT_GT(helper, 0) << c.what;
        // Signal 0 is not delivered and only asks whether the process exists. A zombie still
        // exists, so ESRCH means that the helper was both ended and reaped.
        EXPECT_TRUE(::kill(helper, 0) != 0 && errno == ESRCH) << c.what << ": helper " << helper << " outlived the run";
        ++identifier;
    }
}

// Begins on several threads at once: one of them runs the test, the others are refused at once; a cancel
// asked right after a begin on the same thread reaches the test; once it ended its identifier is free again.
TEST_F(VKHostTest, BeginsRacingForOneTestRunItOnceAndACancelRightAfterABeginReachesIt)
{
    auto host = sampleHost();
    constexpr int kCallers = 6;
    // Sized up front and not changed afterwards, so the references the threads use stay valid.
    std::vector<Outcome> outcomes(kCallers);
    std::vector<std::shared_ptr<core::Thread>> callers;
    // The index is captured by value, since the loop variable moves on while the threads run; the
    // rest is captured by reference and outlives them because they are joined below.
    for (int i = 0; i < kCallers; ++i)
        callers.push_back(core::Thread::create("test.caller", [&, i] {
            host->beginDiagnosticWithIdentifier(kSample, inputs("hang"), nullptr, outcomes[i].completion());
        }));
    for (auto& caller : callers)
        caller->join();
    // Which caller wins is not known, so refusals are counted: 6 callers give 5. The winner hangs,
    // so its wait runs out after 5 seconds and its error code is not looked at.
    int refused = 0;
    for (auto& outcome : outcomes)
        if (outcome.wait(5) && outcome.errorCode() == VKErrorRefused)
            ++refused;
    EXPECT_EQ(refused, kCallers - 1);
    host->vk_queue()->sync([] {});
    EXPECT_EQ(host->runningDiagnosticsCount(), 1u);
    host->cancelAllDiagnostics();
    // The cancel concerns the winner alone; those refused earlier must still stand at one call.
    for (auto& outcome : outcomes) {
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.calls(), 1);
    }
    EXPECT_EQ(host->runningDiagnosticsCount(), 0u);

    Outcome again;
    host->beginDiagnosticWithIdentifier(kSample, inputs("hang"), nullptr, again.completion());
    host->cancelAllDiagnostics();   // no wait between: the begin has started the test already
    ASSERT_TRUE(again.wait());
    EXPECT_EQ(again.errorCode(), VKErrorCancelled);
}

// A result comes once the test has ended, while its process may still be exiting: the next begin, right after,
// starts a new process while the last one's leftovers are looked for. That search must never take the new
// one for something the last one left (it would be killed before it took its inputs); and once its host is
// done with it, a finished test's process is gone.
TEST_F(VKHostTest, BackToBackRunsEachPassAndLeaveNoProcessBehind)
{
    auto host = sampleHost();
    std::vector<int> pids;
    // Many rounds, because an overlap between an old process exiting and a new one starting
    // depends on timing and may not show in a single round.
    for (int i = 0; i < 40; ++i) {
        Outcome outcome;
        host->beginDiagnosticWithIdentifier(kSample, inputs("pass"), nullptr, outcome.completion());
        host->vk_queue()->sync([] {});
        // A quick test may have ended before this looks, and then the round adds no pid; the
        // checks at the end cover those that were seen.
        for (int pid : host->runningProcessIDs())
            pids.push_back(pid);
        ASSERT_TRUE(outcome.wait());
        ASSERT_TRUE(outcome.result()) << "run " << i << ": error " << outcome.errorCode();
        EXPECT_EQ(outcome.result()->statusCode(), 0);
    }
    // The wait can return while the completion is still running on the queue, so this lets the
    // host finish the last run before the processes are checked.
    host->vk_queue()->sync([] {});
    for (int pid : pids)
        EXPECT_TRUE(reaped(pid)) << "process " << pid << " is left";
}

// The system server with real client processes of one simulated watch.
#include <Connection/Connection.h>
#include <Core/TemporaryWatchRoot.h>
#include <gtest/gtest.h>
#include <chrono>
#include <fstream>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <tests/watchd/ClientProcess.h>

namespace {

// Every client gets this name through ORRIN_WATCHD and the server gets it through --service, so
// both sides have to use the same constant to meet.
constexpr const char* kService = "com.tamber.watchd.test";

// Each test gets its own server process, and the clients it starts are separate processes driven
// by text commands. An answer to a command doubles as a barrier: once "listening" or "added" is
// back, the client has made that registration call. Members are destroyed in reverse order, so the
// server is stopped and reaped before the root goes.
struct WatchServer : ::testing::Test {
    core::TemporaryWatchRoot root;
    std::unique_ptr<ClientProcess> server;

    void SetUp() override
    {
        server = std::make_unique<ClientProcess>(ClientProcess::buildProgram("watchd"),
                                                 std::vector<std::string>{"--service", kService, "--test-foreign-program",
                                                                          "watch_client_foreign"});
        // An absent line compares unequal to "ready", so a server that fails to start stops the
        // test here rather than in its first command.
        ASSERT_EQ(server->readLine(10000), "ready");
    }

    std::unique_ptr<ClientProcess> client(const char* program = "watch_client", const std::string& profile = "")
    {
        // These entries replace inherited ones of the same name. Without a profile ORRIN_DEVICE is
        // not set here, so a value in the test's own environment would pass through.
        std::vector<std::string> environment{std::string("ORRIN_WATCHD=") + kService};
        if (!profile.empty())
            environment.push_back("ORRIN_DEVICE=" + profile);
        auto c = std::make_unique<ClientProcess>(ClientProcess::buildProgram(program), std::vector<std::string>{},
                                                 environment);
        // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
        EXPECT_EQ(c->readLine(), "ready");
        return c;
    }

    std::string socketPath()
    {
        core::ErrorPtr error;
        return ipc::Connection::socketPathForService(kService, &error).value_or("");
    }
};

// Connects to the server's socket and sends raw bytes; answers whether the server closed the connection.
bool serverCloses(const std::string& path, const std::string& bytes)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    pollfd p{fd, POLLIN, 0};
    bool closed = false;
    if (::poll(&p, 1, 5000) > 0) {
        char c;
        closed = ::recv(fd, &c, 1, 0) <= 0;
    }
    ::close(fd);
    return closed;
}

}

TEST_F(WatchServer, ANotificationPostedInOneProcessReachesTwoOthersWithThePostersCredentials)
{
    auto a = client(), b = client(), poster = client();
    ASSERT_EQ(a->ask("listen com.tamber.Transito.terminate", "listening"), "listening");
    ASSERT_EQ(b->ask("listen com.tamber.Transito.terminate", "listening"), "listening");
    // The state is set before the post because the delivery carries it: the 42 at the end of the
    // expected line comes from here.
    ASSERT_EQ(poster->ask("setstate com.tamber.Transito.terminate 42", "set"), "set 0");
    ASSERT_EQ(poster->ask("post com.tamber.Transito.terminate", "posted"), "posted 0");
    std::string expected = "got com.tamber.Transito.terminate " + std::to_string(poster->pid()) + " " +
                           std::to_string(::getuid()) + " 42";
    EXPECT_EQ(a->waitFor("got"), expected);
    EXPECT_EQ(b->waitFor("got"), expected);
    // Absence can only be shown by waiting: collect returns once 200 ms pass without a new line.
    EXPECT_TRUE(poster->collect("got").empty()) << "the poster did not register";

    // State per name, held by the server for every process.
    EXPECT_EQ(a->ask("getstate com.tamber.Transito.terminate", "state"), "state 0 42");
    // A name nobody has set yet reads as 0 with status 0, not as a failure.
    EXPECT_EQ(b->ask("getstate com.tamber.lobbor.ringerstate", "state"), "state 0 0");
    ASSERT_EQ(b->ask("setstate com.tamber.lobbor.ringerstate 1", "set"), "set 0");
    EXPECT_EQ(a->ask("getstate com.tamber.lobbor.ringerstate", "state"), "state 0 1");
}

TEST_F(WatchServer, AButtonGoesToTheMonitorsOfAllProcessesByPriority)
{
    auto app = client(), test = client(), watcher = client(), presser = client();
    ASSERT_TRUE(app->ask("listener 26 consume", "added"));
    ASSERT_TRUE(test->ask("listener 200 consume", "added"));
    ASSERT_TRUE(watcher->ask("listener 300 decline", "added"));
    // The answer is 1 when some monitor consumed the press. The offers go 300, then 200, and stop
    // there.
    EXPECT_EQ(presser->ask("press 2 0", "pressed"), "pressed 1");
    EXPECT_EQ(watcher->waitFor("offered"), "offered 300 2 0") << "the highest is asked first and declines";
    EXPECT_EQ(test->waitFor("offered"), "offered 200 2 0") << "passed on: the test's monitor consumes it";
    EXPECT_TRUE(app->collect("offered").empty()) << "the app's monitor at 26 never sees it";

    test.reset();   // the test ends: its process goes, and its monitor with it
    // Still 1, but now through the app: 300 declines again, 200 is gone with its process, and 26
    // consumes.
    EXPECT_EQ(presser->ask("press 2 0", "pressed"), "pressed 1");
    EXPECT_EQ(app->waitFor("offered"), "offered 26 2 0");
}

TEST_F(WatchServer, TouchesReachOnlyTheProcessWhoseWindowIsInFront)
{
    auto app = client(), test = client(), wearer = client();
    ASSERT_TRUE(app->ask("window", "shown"));
    ASSERT_TRUE(test->ask("window", "shown"));
    // The window shown last is in front, so the order of the two window commands above decides who
    // gets the tap.
    EXPECT_EQ(test->ask("front", "front"), "front 1");
    EXPECT_EQ(app->ask("front", "front"), "front 0");
    EXPECT_EQ(wearer->ask(R"(deliver tap {"point": [30, 40]})", "delivered"), "delivered 1");
    EXPECT_EQ(test->waitFor("touched"), "touched 30 40");
    EXPECT_TRUE(app->collect("touched").empty());

    ASSERT_TRUE(test->ask("hide", "hidden"));
    EXPECT_EQ(wearer->ask(R"(deliver tap {"point": [50, 60]})", "delivered"), "delivered 1");
    EXPECT_EQ(app->waitFor("touched"), "touched 50 60") << "the app's window is in front again";
    EXPECT_TRUE(test->collect("touched").empty());
}

TEST_F(WatchServer, AWearersStepsSentInABurstReachTheViewInTheOrderSent)
{
    auto test = client(), wearer = client();
    ASSERT_TRUE(test->ask("window", "shown"));
    // Each step is routed where the server reads it and played where the client reads it, one hop to the
    // view's thread: none may overtake another on the way.
    constexpr int kTaps = 400;
    // The client sends all taps without waiting for the server, so "tapped" says they were sent,
    // not that they arrived.
    ASSERT_EQ(wearer->ask("taps " + std::to_string(kTaps), "tapped"), "tapped " + std::to_string(kTaps));
    // The position encodes the index: tap 179 is at 179 0, tap 180 at 0 1 and tap 399 at 39 2.
    // Lines are taken oldest first, so a lost, doubled or overtaking tap shows as a mismatch.
    for (int i = 0; i < kTaps; ++i)
        ASSERT_EQ(test->waitFor("touched"), "touched " + std::to_string(i % 180) + " " + std::to_string(i / 180));
}

TEST_F(WatchServer, ADyingClientIsDroppedWithItsRegistrations)
{
    auto app = client(), test = client(), other = client();
    ASSERT_TRUE(app->ask("window", "shown"));
    ASSERT_TRUE(test->ask("window", "shown"));
    ASSERT_TRUE(test->ask("listener 200 consume", "added"));
    ASSERT_TRUE(test->ask("listen n", "listening"));
    // SIGKILL leaves the client no chance to unregister, so the server has to notice the broken
    // connection by itself.
    test->kill(SIGKILL);
    // Its window goes with it: the app is in front again once the server has seen the end.
    std::string front;
    // The kill returns once the process is reaped, which may be before the server has seen the
    // end, so the question is repeated for up to about ten seconds.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         front != "front 1" && std::chrono::steady_clock::now() < until;)
        front = app->ask("front", "front").value_or("");
    EXPECT_EQ(front, "front 1");
    EXPECT_EQ(other->ask("press 2 0", "pressed"), "pressed 0") << "its monitor is out of the chain";
    // The dead client was the only listener on n; posting to a name without listeners still
    // succeeds.
    EXPECT_EQ(other->ask("post n", "posted"), "posted 0");
    EXPECT_EQ(app->ask("getstate n", "state"), "state 0 0") << "the server serves the others as before";
}

TEST_F(WatchServer, AnotherUsersClientAGarbageFrameAndAnOversizedFrameAreRefusedWithoutHarm)
{
    auto a = client(), b = client();
    ASSERT_TRUE(a->ask("listen n", "listening"));

    // This client runs under the same user as the test. What sets it apart is its program name,
    // which SetUp gave to the server as --test-foreign-program.
    auto foreign = client("watch_client_foreign");
    EXPECT_EQ(foreign->ask("getstate n", "state"), "state 1000000 0") << "refused at once: a clear failure";
    EXPECT_EQ(foreign->ask("post n", "posted"), "posted 1000000");

    // The explicit lengths are needed because the bytes begin with zeros, where a string built
    // from a plain literal would end. Here 4 leading bytes and 19 of text make 23.
    EXPECT_TRUE(serverCloses(socketPath(), std::string("\x00\x00\x00\x05garbage-not-a-frame", 23)));
    EXPECT_TRUE(serverCloses(socketPath(), std::string("\x7f\xff\xff\xff", 4) + "more"));
    EXPECT_TRUE(serverCloses(socketPath(), std::string("\x00\x00\x00\x02\x05\x09", 6))) << "a frame that is not a message";

    EXPECT_EQ(b->ask("post n", "posted"), "posted 0");
    // The first "got" line must carry b's pid, so a delivery of the foreign client's earlier post
    // would fail this too.
    EXPECT_EQ(a->waitFor("got"), "got n " + std::to_string(b->pid()) + " " + std::to_string(::getuid()) + " 0");
}

TEST_F(WatchServer, WhenTheServerGoesAwayEveryClientGetsAClearErrorNotAHang)
{
    auto a = client();
    ASSERT_EQ(a->ask("setstate n 3", "set"), "set 0");
    EXPECT_EQ(a->ask("getstate n", "state"), "state 0 3");
    server->kill(SIGKILL);
    std::string answer;
    // The client may not have noticed the loss at the first question. The expected value is 0 and
    // not 3, so a remembered state would not do as an answer.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         answer != "state 1000000 0" && std::chrono::steady_clock::now() < until;)
        answer = a->ask("getstate n", "state").value_or("");
    EXPECT_EQ(answer, "state 1000000 0");
    EXPECT_EQ(a->ask("post n", "posted"), "posted 1000000");
    EXPECT_EQ(a->ask("press 2 0", "pressed"), "pressed 0");
}

TEST_F(WatchServer, AClientThatLeavesOnPurposeFailsAtOnceAndDoesNotTakeTheServersEndForALoss)
{
    auto a = client();
    ASSERT_EQ(a->ask("setstate n 3", "set"), "set 0");
    EXPECT_EQ(a->ask("close", "closed"), "closed");
    // No retry loop here, unlike after a killed server: the client closed the channel itself, so
    // the next call must fail already.
    EXPECT_EQ(a->ask("getstate n", "state"), "state 1000000 0");
    server->kill(SIGKILL);
    // The last error must still name the deliberate close after the server has died.
    EXPECT_EQ(a->ask("error", "error"), "error the connection to " + std::string(kService) + " was closed");
}

TEST_F(WatchServer, TheWearersBatteryAndAccessoriesReachEveryProcessAlikeAndLateOnesToo)
{
    const std::string profile = root.hostPath() + "/battery-watch.json";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a client reads it.
    std::ofstream(profile) << R"({
        "answers": {"BatteryCurrentCapacity": 78, "ExternalPowerSourceConnected": false, "BatteryIsCharging": false},
        "accessories": {"accessories": [{"name": "Budrin", "kind": "earbuds", "connected": false,
                                         "battery": {"level": 80}}]}})";
    auto shell = client("watch_client", profile), test = client("watch_client", profile), wearer = client();
    // Observers must be in place before the wearer acts, or the "noted" lines awaited below would
    // not come.
    for (auto* process : {shell.get(), test.get()})
        ASSERT_TRUE(process->ask("monitor", "monitoring"));
    // In order: capacity 78, no external power, not charging, then the device's own 78 percent and
    // state 1.
    EXPECT_EQ(test->ask("battery", "battery"), "battery 78 0 0 78 1");

    // Each process takes the wearer's step on its own time: it is asked once it has noted the change.
    ASSERT_TRUE(wearer->ask(R"(deliver battery {"level": 42, "charger": true})", "delivered"));
    for (auto* process : {shell.get(), test.get()}) {
        EXPECT_EQ(process->waitFor("noted level"), "noted level");
        EXPECT_EQ(process->waitFor("noted state"), "noted state");
        EXPECT_EQ(process->ask("battery", "battery"), "battery 42 1 1 42 2") << "the answers and the device agree";
    }

    ASSERT_TRUE(wearer->ask(R"(deliver accessory {"event": "connect", "accessory": "Budrin"})", "delivered"));
    ASSERT_TRUE(wearer->ask(R"(deliver accessory {"event": "battery", "accessory": "Budrin", "level": 15})", "delivered"));
    // Both changes are awaited before the list is read, since after the first one the level could
    // still be the profile's 80. The prefix "accessory" does not match an "accessories" answer.
    for (auto* process : {shell.get(), test.get()})
        for (int change = 0; change < 2; ++change)
            EXPECT_EQ(process->waitFor("accessory"), "accessory Budrin") << "connected, then its level";
    EXPECT_EQ(test->ask("accessories", "accessories"), "accessories Budrin:15");

    // A process that starts after the wearer acted finds the watch as the wearer left it.
    auto late = client("watch_client", profile);
    // The profile alone would give 78, no charger and an unconnected accessory, so these values
    // can only come from the wearer's earlier steps.
    EXPECT_EQ(late->ask("battery", "battery"), "battery 42 1 1 42 2");
    EXPECT_EQ(late->ask("accessories", "accessories"), "accessories Budrin:15");
}

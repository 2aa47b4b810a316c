// A connection served on the idle main thread: the main run loop reads its socket itself while it waits with
// nothing to do, and gives it back to the socket loop's thread the moment it has work.
#include <Connection/Connection.h>
#include <Connection/EchoService_test.h>
#include <Core/Clock.h>
#include <Core/RunLoop.h>
#include <Core/Semaphore.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/Thread.h>
#include <Core/Timer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using ipc::Connection;
using ipc::PeerRequirement;

namespace {

using connection_test::EchoService;
using connection_test::onReadingThread;
using connection_test::waitFor;

void pause(double seconds)
{
    core::Semaphore::create()->wait(core::Deadline::after(seconds));
}

// Where one quick response ran.
struct Where {
    bool onMain = false;
    bool onReadingThread = false;
};

struct IdleMainFixture : ::testing::Test {
    core::TemporaryWatchRoot root;
    EchoService service{PeerRequirement::sameUser(), EchoService::everyOperation(), "test.idle"};
    std::shared_ptr<Connection> client = Connection::create("test.idle", PeerRequirement::sameUser());
    std::shared_ptr<core::RunLoop> main = core::RunLoop::main();

    void SetUp() override
    {
        client->serveOnIdleMainThread();
        client->resume();
        ASSERT_TRUE(client->isValid());
    }
    void TearDown() override { client->invalidate(); }
};

}

TEST_F(IdleMainFixture, AReplyComingWhileTheMainLoopIsIdleIsReadOnTheMainThread)
{
    // "slow" waits for the gate in the service (on its queue): the reply comes once the main loop has long been idle.
    Where where;
    bool answered = false;
    main->performBlock([&] {
        client->call("slow", core::Array{1}, [&](std::optional<core::Array> reply, core::ErrorPtr) {
            answered = reply.has_value();
            where = {core::isMainThread(), onReadingThread()};
            main->stop();
        }, Connection::Handling::Quick);
    });
    auto opener = core::Thread::create("test.opener", [&] {
        pause(0.05);
        service.state->gate->signal();
    });
    main->runFor(connection_test::kSafety);
    opener->join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(where.onMain) << "the idle main thread did not read its socket";
    EXPECT_TRUE(where.onReadingThread) << "a handler on the main thread must count as the reading thread";
}

TEST_F(IdleMainFixture, AMainThreadThatWaitsForAReplyLeavesTheSocketToTheLoopsThread)
{
    // Between idle moments the main thread blocks for a reply, as a request that waits does: were the socket
    // still its own, nobody would read the reply.
    constexpr int kRounds = 20;
    int answered = 0, onMain = 0;
    std::function<void(int)> round = [&](int i) {
        auto done = core::Semaphore::create();
        Where where;
        client->call("echo", core::Array{i}, [&, done](std::optional<core::Array> reply, core::ErrorPtr) {
            if (reply)
                where = {core::isMainThread(), onReadingThread()};
            done->signal();
        }, Connection::Handling::Quick);
        if (done->wait(core::Deadline::after(5)) && where.onReadingThread)
            ++answered;
        onMain += where.onMain;
        if (i + 1 == kRounds)
            main->stop();
        else
            main->performAfter(0.002, [&, i] { round(i + 1); });   // idle a little in between
    };
    main->performBlock([&] { round(0); });
    main->runFor(connection_test::kSafety);
    EXPECT_EQ(answered, kRounds);
    EXPECT_EQ(onMain, 0) << "a reply was read by the main thread while it was busy waiting";
}

TEST_F(IdleMainFixture, RepliesKeepTheirOrderWhicheverThreadReadsThem)
{
    // Calls sent in bursts from another thread while the main loop goes from idle to busy and back: every reply
    // is handled once, in the order sent, by one thread at a time.
    constexpr int kCalls = 400;
    std::mutex mutex;
    std::vector<int64_t> order;
    std::atomic<int> onMain{0}, concurrent{0}, overlapped{0};
    auto allDone = core::Semaphore::create();
    auto sender = core::Thread::create("test.sender", [&] {
        for (int i = 0; i < kCalls; ++i) {
            client->call("echo", core::Array{i}, [&, allDone](std::optional<core::Array> reply, core::ErrorPtr) {
                if (++concurrent > 1)
                    ++overlapped;
                onMain += core::isMainThread();
                bool last;
                {
                    std::lock_guard lock(mutex);
                    order.push_back(reply && !reply->empty() ? (*reply)[0].integerValue() : -1);
                    last = order.size() == kCalls;
                }
                --concurrent;
                // Last of all: once signalled the test may end, and with it what this handler touches.
                if (last)
                    allDone->signal();
            }, Connection::Handling::Quick);
            if (i % 20 == 19)
                pause(0.001);
        }
    });
    int busy = 0;
    auto work = core::Timer::scheduled(0.0005, true, [&](core::Timer&) { ++busy; });
    auto stopper = core::Thread::create("test.stopper", [&] {
        waitFor(allDone);
        main->performBlock([&] { main->stop(); });
    });
    main->runFor(connection_test::kSafety);
    work->invalidate();
    sender->join();
    stopper->join();
    ASSERT_EQ(order.size(), size_t(kCalls));
    for (int i = 0; i < kCalls; ++i)
        ASSERT_EQ(order[size_t(i)], i) << "replies out of order";
    EXPECT_EQ(overlapped.load(), 0) << "two threads ran this connection's handlers at once";
    RecordProperty("readOnMain", onMain.load());
}

TEST_F(IdleMainFixture, AMainThreadWaitingForAnAnswerReadsItAndLeavesThePeersCallsToTheQueue)
{
    // The client's own operations, quick: a call of the service's that arrives while the main thread waits for
    // an answer must not run inside that wait.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<bool> eventOnMain;
    auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        events.push_back(what);
        eventOnMain.push_back(core::isMainThread());
    };
    client->setQuickOperations(EchoService::everyOperation());
    client->setExportedHandler([&](const std::string& op, const core::Array&, Connection::Reply) { note(op); });
    std::shared_ptr<Connection> server;   // the service's end, once it has accepted the client
    const double accepted = core::Clock::current()->monotonic() + connection_test::kSafety;
    while (!server && core::Clock::current()->monotonic() < accepted) {
        {
            std::lock_guard lock(service.mutex);
            if (!service.connections.empty())
                server = service.connections.front();
        }
        if (!server)
            pause(0.001);
    }
    ASSERT_TRUE(server);
    auto loop = ipc::SocketLoop::shared();

    for (bool pushFirst : {false, true}) {
        SCOPED_TRACE(pushFirst ? "a call of the service's before the answer" : "the answer alone");
        {
            std::lock_guard lock(mutex);
            events.clear();
            eventOnMain.clear();
        }
        auto answered = std::make_shared<std::atomic<bool>>(false);
        client->call("slow", core::Array{1}, [&, answered, loop](std::optional<core::Array>, core::ErrorPtr) {
            note("reply");
            *answered = true;
            if (!core::isMainThread())
                loop->wake();
        }, Connection::Handling::Quick);
        auto service = core::Thread::create("test.service", [&, pushFirst] {
            pause(0.03);   // the main thread waits by then
            if (pushFirst)
                server->call("push", core::Array{2});
            pause(0.02);
            this->service.state->gate->signal();
        });
        const double deadline = core::Clock::current()->monotonic() + connection_test::kSafety;
        while (!*answered && core::Clock::current()->monotonic() < deadline)
            loop->waitForAnswer(deadline);
        service->join();
        std::lock_guard lock(mutex);
        if (pushFirst) {
            ASSERT_EQ(events, (std::vector<std::string>{"push", "reply"}));
            EXPECT_FALSE(eventOnMain[0]) << "the service's call ran inside the wait for an answer";
        } else {
            ASSERT_EQ(events, (std::vector<std::string>{"reply"}));
            EXPECT_TRUE(eventOnMain[0]) << "the waiting main thread did not read its answer";
        }
    }
}

// Quick handling: calls and responses handled on the socket loop's thread, racing the connection's queue.
#include <Connection/Connection.h>
#include <Connection/EchoService_test.h>
#include <Connection/Listener.h>
#include <Core/Semaphore.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/Thread.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>
#include <vector>

using ipc::Connection;
using ipc::Listener;
using ipc::PeerRequirement;

namespace {

using connection_test::Answer;
using connection_test::EchoService;
using connection_test::onReadingThread;
using connection_test::waitFor;

// Waits a little real time through Core (nothing signals this semaphore).
void pause(double seconds)
{
    core::Semaphore::create()->wait(core::Deadline::after(seconds));
}

// The echo service with the operations named "quick..." quick.
struct GatedService : EchoService {
    GatedService() : EchoService(PeerRequirement::sameUser(), [](const std::string& op) { return op.starts_with("quick"); },
                                 "test.gated") {}
};

}

TEST(ConnectionQuick, QuickCallsWaitBehindQueuedOnesAndElseRunWhereRead)
{
    core::TemporaryWatchRoot root;
    GatedService service;
    auto client = Connection::create("test.gated", PeerRequirement::sameUser());
    client->resume();
    ASSERT_TRUE(client->isValid());

    client->call("slow", core::Array{0});
    for (int64_t i = 1; i <= 5; ++i)
        client->call("quick", core::Array{i});
    pause(0.05);   // time for the service to read them all
    EXPECT_TRUE(service.handled().empty()) << "a quick call overtook the slow one before it";

    service.state->gate->signal();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(waitFor(service.state->called));
    auto handled = service.handled();
    ASSERT_EQ(handled.size(), 6u);
    for (int64_t i = 0; i < 6; ++i) {
        EXPECT_EQ(handled[size_t(i)].argument, i) << "handled in the order sent";
        EXPECT_FALSE(handled[size_t(i)].onReadingThread) << "queued behind the slow one: " << i;
    }

    // With nothing queued any more a quick call is handled where it is read (the queue's last bookkeeping may
    // still be finishing for the first ones; then they queue as well, and are answered all the same).
    bool handledWhereRead = false;
    for (int64_t i = 10; i < 60 && !handledWhereRead; ++i) {
        Answer answer;
        client->call("quick", core::Array{i}, answer.handler());
        ASSERT_TRUE(waitFor(answer.done));
        EXPECT_EQ(answer.reply, (core::Array{i}));
        handledWhereRead = service.handled().back().onReadingThread;
    }
    EXPECT_TRUE(handledWhereRead);
    // An operation that is not quick never runs on the reading thread.
    Answer answer;
    client->call("plain", core::Array{99}, answer.handler());
    ASSERT_TRUE(waitFor(answer.done));
    EXPECT_FALSE(service.handled().back().onReadingThread);
    client->invalidate();
}

TEST(ConnectionQuick, QuickResponsesRunWhereReadAndErrorsStillCome)
{
    core::TemporaryWatchRoot root;
    GatedService service;
    auto client = Connection::create("test.gated", PeerRequirement::sameUser());
    client->resume();

    Answer quick;
    client->call("quick", core::Array{1}, quick.handler(), Connection::Handling::Quick);
    ASSERT_TRUE(waitFor(quick.done));
    EXPECT_EQ(quick.reply, (core::Array{1}));
    EXPECT_TRUE(quick.onReadingThread);

    Answer queued;
    client->call("quick", core::Array{2}, queued.handler());
    ASSERT_TRUE(waitFor(queued.done));
    EXPECT_EQ(queued.reply, (core::Array{2}));
    EXPECT_FALSE(queued.onReadingThread);

    // A quick response whose reply never comes gets the error when the peer goes, like any other.
    Answer unanswered;
    client->call("slow", core::Array{3}, unanswered.handler(), Connection::Handling::Quick);
    std::shared_ptr<Connection> server;
    {
        std::lock_guard lock(service.state->mutex);
        ASSERT_EQ(service.state->connections.size(), 1u);
        server = service.state->connections[0];
    }
    server->invalidate();
    ASSERT_TRUE(waitFor(unanswered.done));
    EXPECT_FALSE(unanswered.reply);
    EXPECT_TRUE(unanswered.error);
}

TEST(ConnectionQuick, APeerSendingManyQuickCallsDoesNotKeepTheReadingThreadFromTheOthers)
{
    core::TemporaryWatchRoot root;
    EchoService service(PeerRequirement::sameUser(), EchoService::everyOperation(), "test.gated");
    auto holder = Connection::create("test.gated", PeerRequirement::sameUser());
    auto flooder = Connection::create("test.gated", PeerRequirement::sameUser());
    auto other = Connection::create("test.gated", PeerRequirement::sameUser());
    for (auto& c : {holder, flooder, other})
        c->resume();
    // The reading thread is held while the flood and the other's call arrive, so that both wait to be read.
    holder->call("hold", core::Array{-1});
    pause(0.05);
    constexpr int64_t kFlood = 3000;
    for (int64_t i = 0; i < kFlood; ++i)
        flooder->call("flood", core::Array{i});
    Answer answer;
    other->call("other", core::Array{0}, answer.handler());
    service.state->gate->signal();
    ASSERT_TRUE(waitFor(answer.done));
    // Handled where read, the whole flood the socket held would go before the other's call; per wake-up the
    // reading thread takes a few, and queues the rest.
    size_t floodHandledWhereRead = 0;
    for (const auto& h : service.handled()) {
        if (h.operation == "other")
            break;
        floodHandledWhereRead += h.operation == "flood" && h.onReadingThread;
    }
    EXPECT_LE(floodHandledWhereRead, Connection::kMaxQueuedFrames);
    // The flood is handled all the same, in order (the hold, the flood and the other call each signal once).
    for (int64_t i = 0; i < kFlood + 2; ++i)
        ASSERT_TRUE(waitFor(service.called)) << i;
    int64_t next = 0;
    for (const auto& h : service.handled()) {
        if (h.operation == "flood") {
            EXPECT_EQ(h.argument, next++);
        }
    }
    EXPECT_EQ(next, kFlood);
    for (auto& c : {holder, flooder, other})
        c->invalidate();
}

TEST(ConnectionQuick, ClientsMixingQuickAndQueuedCallsKeepTheirOrder)
{
    core::TemporaryWatchRoot root;
    GatedService service;
    constexpr int kClients = 4;
    constexpr int64_t kCalls = 600;
    std::vector<std::shared_ptr<Connection>> clients;
    // Held by the responses too: after a stall one may still come once the test is over.
    auto last = std::make_shared<std::deque<Answer>>(kClients);
    std::vector<std::shared_ptr<core::Thread>> senders;
    for (int c = 0; c < kClients; ++c) {
        auto client = Connection::create("test.gated", PeerRequirement::sameUser());
        client->resume();
        ASSERT_TRUE(client->isValid());
        clients.push_back(client);
    }
    for (int c = 0; c < kClients; ++c) {
        senders.push_back(core::Thread::create("sender", [client = clients[size_t(c)], last, c] {
            Connection::Response response = [last, answer = (*last)[size_t(c)].handler()](auto reply, auto error) {
                answer(std::move(reply), std::move(error));
            };
            // Runs of quick calls between queued ones, so that quick ones meet a busy queue as well as an idle one,
            // and bursts long enough to pause reading.
            for (int64_t i = 0; i < kCalls; ++i) {
                const char* op = i % 7 == 3 || (i >= 200 && i < 240) ? "queued" : "quick";
                client->call(op, core::Array{int64_t(c) * 1'000'000 + i});
            }
            client->call("quick", core::Array{int64_t(c) * 1'000'000 + kCalls}, response,
                         c % 2 ? Connection::Handling::Quick : Connection::Handling::Queued);
        }));
    }
    for (auto& s : senders)
        s->join();
    // (Not asserted: on a stall the counts below say which client stopped.)
    for (auto& answer : *last) {
        EXPECT_TRUE(waitFor(answer.done)) << "a connection stalled";
        EXPECT_FALSE(answer.error);
    }
    // Each client's calls were handled one at a time in the order it sent them, all of them.
    std::map<int64_t, int64_t> next;
    int64_t quickWhereRead = 0;
    for (const auto& h : service.handled()) {
        int64_t client = h.argument / 1'000'000, index = h.argument % 1'000'000;
        EXPECT_EQ(index, next[client]) << "client " << client;
        next[client] = index + 1;
        if (h.operation == "quick" && h.onReadingThread)
            ++quickWhereRead;
        if (h.operation == "queued") {
            EXPECT_FALSE(h.onReadingThread);
        }
    }
    ASSERT_EQ(next.size(), size_t(kClients));
    for (const auto& [client, count] : next)
        EXPECT_EQ(count, kCalls + 1) << "client " << client;
    EXPECT_GT(quickWhereRead, 0);
    for (auto& c : clients)
        c->invalidate();
}

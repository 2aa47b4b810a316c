/*
 * Runs client connections against a service in the same process and checks what each side sees:
 * replies, errors, the order of calls and the reason a connection ended. A typical test sets up a
 * temporary root, starts a service or listener, then creates and resumes a client, in that order,
 * since a client resumed with no service is invalid at once. Results come back on other threads,
 * so a test first waits on a semaphore and then reads what was written before the signal, taking
 * the service's mutex for its lists. Some tests bypass Connection and write to a plain socket, to
 * send what a proper client would not.
 */
#include <Connection/Connection.h>
#include <Connection/EchoService_test.h>
#include <Connection/Listener.h>
#include <Core/Semaphore.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/Wire.h>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using ipc::Connection;
using ipc::Listener;
using ipc::PeerRequirement;
using connection_test::Answer;
using connection_test::EchoService;
using connection_test::waitFor;

namespace {

// A client socket of our own, which sends what a test wants and reads nothing unless asked.
int rawClient(const std::string& path)
{
    // The caller owns the returned descriptor and closes it; -1 means the connect failed and
    // nothing is left open.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero have to fit in sun_path, which is a fixed array.
    std::strcpy(address.sun_path, path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The tests that hold for both ways of handling a call: on the connection's queue, and where it was read.
class ConnectionHandling : public ::testing::TestWithParam<bool> {
protected:
    // With false the nullptr becomes an empty function: EchoService then skips setQuickOperations,
    // so its calls go through the queue. With true every operation qualifies, except that
    // EchoService itself keeps "slow" off the reading thread.
    static ipc::Connection::QuickOperations quick() { return GetParam() ? EchoService::everyOperation() : nullptr; }
};


}

TEST(Connection, CallsWithAndWithoutReply)
{
    core::TemporaryWatchRoot root;
    EchoService service;
    auto client = Connection::create("test.echo", PeerRequirement::sameUser());
    client->resume();
    // These checks come straight after resume(), with no wait between, so the connection and its
    // peer must be known by the time resume() returns.
    ASSERT_TRUE(client->isValid());
    ASSERT_TRUE(client->peer());
    // Client and service share one process, so the peer's pid is the test's own.
    EXPECT_EQ(client->peer()->pid, getpid());

    client->call("noReply", core::Array{1});
    // A call without a reply gives the client nothing to wait for, so the service's own signal
    // shows that it arrived.
    ASSERT_TRUE(waitFor(service.called));

    Answer answer;
    client->call("echo", core::Array{"x", core::Data::fromString("y"), 2.5}, answer.handler());
    ASSERT_TRUE(waitFor(answer.done));
    ASSERT_FALSE(answer.error);
    EXPECT_EQ(answer.reply, (core::Array{"x", core::Data::fromString("y"), 2.5}));
    // The service records a call before it replies, so once the answer is in, both names are
    // already in the list.
    std::lock_guard lock(service.mutex);
    EXPECT_EQ(service.calls, (std::vector<std::string>{"noReply", "echo"}));
    client->invalidate();
}

TEST(Connection, MessagesOverAFrameCrossInPiecesBothWays)
{
    core::TemporaryWatchRoot root;
    EchoService service;
    auto client = Connection::create("test.echo", PeerRequirement::sameUser());
    client->resume();
    // A 40 MB result: over the 16 MiB frame, so it goes as pieces to the service and back again in its reply.
    const core::Array big{7, core::Dictionary{{"log", std::string(40'000'000, 'L')}}};
    Answer bigAnswer, smallAnswer;
    client->call("sendTestResult", big, bigAnswer.handler());
    // Issued while the big call may still be in transit. If its frame slipped in between two
    // pieces, the receiver would fail the stream, so this also checks that the pieces stay
    // together.
    client->call("echo", core::Array{"small"}, smallAnswer.handler());
    ASSERT_TRUE(waitFor(bigAnswer.done));
    ASSERT_TRUE(waitFor(smallAnswer.done));
    ASSERT_FALSE(bigAnswer.error) << bigAnswer.error->description();
    // EXPECT_TRUE on the comparison keeps a failure short, where EXPECT_EQ would try to print both
    // 40 MB values.
    EXPECT_TRUE(bigAnswer.reply == big);
    EXPECT_EQ(smallAnswer.reply, (core::Array{"small"}));
    EXPECT_TRUE(client->isValid());
    std::lock_guard lock(service.mutex);
    // The small call was made second and must be handled second, although the first takes five
    // pieces: 40,000,000 bytes at 8,388,608 each.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"sendTestResult", "echo"}));
    client->invalidate();
}

TEST(Connection, TheServiceCallsBackTheClient)
{
    core::TemporaryWatchRoot root;
    EchoService service;
    auto client = Connection::create("test.echo", PeerRequirement::sameUser());
    auto received = core::Semaphore::create();
    // The handler may still be finishing on the connection's queue when the test ends: it holds its own semaphore.
    client->setExportedHandler([received](const std::string& op, const core::Array&, Connection::Reply reply) {
        if (reply)
            reply(core::Array{op + " handled"});
        received->signal();
    });
    client->resume();
    client->call("hello", core::Array{});
    // The service lists a connection before resuming it, so a handled call proves that the list
    // has its entry.
    ASSERT_TRUE(waitFor(service.called));
    std::shared_ptr<Connection> server;
    {
        // The lock covers just the copy of the pointer. It is released before the call back to the
        // client, since the service's handlers take the same mutex.
        std::lock_guard lock(service.mutex);
        ASSERT_EQ(service.connections.size(), 1u);
        server = service.connections[0];
    }
    Answer answer;
    server->call("endDevice", core::Array{}, answer.handler());
    ASSERT_TRUE(waitFor(answer.done));
    EXPECT_EQ(answer.reply, (core::Array{"endDevice handled"}));
    client->invalidate();
}

TEST(Connection, AServerFromTheWrongProgramIsRefused)
{
    core::TemporaryWatchRoot root;
    EchoService service;
    // The service is this test process and not the named program, so the client's requirement
    // cannot be met.
    auto client = Connection::create("test.echo", PeerRequirement::privilegedService("checkwelld"));
    // The handler may run on the connection's queue after the test has moved on: it holds what it writes.
    auto invalidated = core::Semaphore::create();
    auto why = std::make_shared<core::ErrorPtr>();
    client->setInvalidationHandler([invalidated, why](core::ErrorPtr e) {
        // Keeps the first error, so a later invalidation could not replace the reason being
        // checked. It is written before the signal, which makes it readable after the wait.
        if (!*why)
            *why = e;
        invalidated->signal();
    });
    client->resume();
    ASSERT_TRUE(waitFor(invalidated));
    ASSERT_TRUE(*why);
    EXPECT_EQ((*why)->code(), Connection::PeerRefused);
    EXPECT_FALSE(client->isValid());

    // A call made on a connection that is already refused must still get its response, with an
    // error and no reply, or its caller would wait forever.
    Answer answer;
    client->call("echo", core::Array{}, answer.handler());
    ASSERT_TRUE(waitFor(answer.done));
    EXPECT_FALSE(answer.reply);
    ASSERT_TRUE(answer.error);
    std::lock_guard lock(service.mutex);
    EXPECT_TRUE(service.calls.empty());
}

TEST(Connection, AClientOfAnotherUserIsRefusedByTheService)
{
    core::TemporaryWatchRoot root;
    PeerRequirement onlyOthers;
    // A set holding just the next uid leaves out the current user, so this process fails the
    // service's check while the client's own sameUser() check would pass.
    onlyOthers.uids = std::set<uid_t>{getuid() + 1};
    EchoService service(onlyOthers);
    auto client = Connection::create("test.echo", PeerRequirement::sameUser());
    client->resume();
    Answer answer;
    client->call("echo", core::Array{}, answer.handler());
    ASSERT_TRUE(waitFor(answer.done));
    EXPECT_FALSE(answer.reply);
    EXPECT_TRUE(answer.error);
    std::lock_guard lock(service.mutex);
    EXPECT_TRUE(service.calls.empty());
    // The service's new-connection handler lists whatever it is given, so an empty list shows that
    // the client was turned away before that handler ran.
    EXPECT_TRUE(service.connections.empty());
}

// One service lives through all the cases, each on a fresh socket. A case must end its own
// connection as Malformed, and the proper client at the end shows that the service survived them.
TEST_P(ConnectionHandling, GarbageClosesOnlyThatConnection)
{
    core::TemporaryWatchRoot root;
    EchoService service(PeerRequirement::sameUser(), quick());
    auto path = Connection::socketPathForService("test.echo", nullptr);
    ASSERT_TRUE(path);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // A sound frame whose value decodes, but to a string where a message is a dictionary, so the
    // refusal has to come after framing and decoding.
    auto notAMessage = ipc::FrameReader::encode(core::Value("just a string"));
    // Builds a frame with the key and marker of a piece. The bytes are passed as any value, so a
    // case can put text where data belongs.
    auto piece = [](core::Value bytes, bool last) {
        return ipc::FrameReader::encode(core::Dictionary{{"kind", "piece"}, {"bytes", bytes}, {"last", last}});
    };
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    ipc::Message call;
    call.operation = "echo";
    call.wantsReply = false;
    // The call's encoding without a length in front, to be carried inside a piece. In the last
    // case it goes as a piece that is not the last, and the same call then follows as a whole
    // frame while the join is still open.
    const auto callWire = core::Wire::encode(call.toValue());
    // The first four bytes of a frame are its length, highest byte first. The first case announces
    // 3 bytes and sends 3; the second announces 2,147,483,647 and sends none, so it has to be
    // refused on the length alone, without waiting for the rest.
    const Case cases[] = {
        {"undecodable frame", {0, 0, 0, 3, 0xff, 0xff, 0xff}},
        {"huge length", {0x7f, 0xff, 0xff, 0xff}},
        {"value that is no message", notAMessage},
        {"a piece that is not data", piece("text", true)},
        {"pieces that do not decode", piece(core::Data(std::vector<uint8_t>{0xff, 0x01}), true)},
        {"a message between the pieces of another",
         join(piece(core::Data(callWire), false), ipc::FrameReader::encode(call.toValue()))},
    };
    size_t expected = 0;
    for (const auto& c : cases) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path->c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << c.name;
        ASSERT_EQ(::write(fd, c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
        // The cases run one after another, so this signal belongs to the connection just opened.
        ASSERT_TRUE(waitFor(service.invalidated)) << c.name;
        ++expected;
        char byte;
        EXPECT_EQ(::read(fd, &byte, 1), 0) << c.name;   // the service closed its end
        ::close(fd);
        std::lock_guard lock(service.mutex);
        // An exact count also catches a connection that is reported as invalidated twice.
        ASSERT_EQ(service.invalidations.size(), expected);
        EXPECT_EQ(service.invalidations.back()->code(), Connection::Malformed) << c.name;
    }

    // The service goes on serving well-behaved clients.
    auto client = Connection::create("test.echo", PeerRequirement::sameUser());
    client->resume();
    Answer answer;
    client->call("echo", core::Array{1}, answer.handler());
    ASSERT_TRUE(waitFor(answer.done));
    EXPECT_EQ(answer.reply, (core::Array{1}));
    client->invalidate();
}

TEST(Connection, PendingCallsGetAnErrorWhenThePeerGoes)
{
    core::TemporaryWatchRoot root;
    core::ErrorPtr error;
    auto listener = Listener::create("test.silent", PeerRequirement::sameUser(), &error);
    ASSERT_TRUE(listener);
    std::shared_ptr<Connection> server;
    auto accepted = core::Semaphore::create();
    // The listener hands over the connection on another thread. The pointer is stored before
    // resume(), so no call can arrive and signal `accepted` until it is set, and the test may read
    // it after that wait.
    listener->setNewConnectionHandler([&](std::shared_ptr<Connection> c) {
        // Drops the reply without calling it, which leaves the client's call pending.
        c->setExportedHandler([accepted](const std::string&, const core::Array&, Connection::Reply) { accepted->signal(); });
        server = c;
        c->resume();
        return true;
    });
    listener->resume();
    auto client = Connection::create("test.silent", PeerRequirement::sameUser());
    client->resume();
    Answer answer;
    client->call("neverAnswered", core::Array{}, answer.handler());
    ASSERT_TRUE(waitFor(accepted));
    // Closing after the call has arrived makes this the case of a call already delivered, not of
    // one that could not be sent.
    server->invalidate();
    ASSERT_TRUE(waitFor(answer.done));
    EXPECT_FALSE(answer.reply);
    ASSERT_TRUE(answer.error);
    listener->invalidate();
}

TEST_P(ConnectionHandling, WhatThePeerSentBeforeClosingIsStillHandled)
{
    core::TemporaryWatchRoot root;
    core::ErrorPtr error;
    auto listener = Listener::create("test.closing", PeerRequirement::sameUser(), &error);
    ASSERT_TRUE(listener);
    // All 20 calls and the close are issued inside the handler, so the client may find the end of
    // the stream right behind them.
    listener->setNewConnectionHandler([](std::shared_ptr<Connection> c) {
        c->resume();
        // Says goodbye and closes at once, as a host that ends the session does.
        for (int i = 0; i < 20; ++i)
            c->call("didEndWithError", core::Array{i});
        c->invalidate();
        return true;
    });
    listener->resume();

    auto client = Connection::create("test.closing", PeerRequirement::sameUser());
    // Here the client is the side that receives, so the choice between queue and reading thread is
    // set on it, before resume() lets calls in.
    client->setQuickOperations(quick());
    auto state = std::make_shared<std::pair<std::mutex, std::vector<int64_t>>>();
    auto closed = core::Semaphore::create();
    client->setExportedHandler([state](const std::string&, const core::Array& args, Connection::Reply) {
        std::lock_guard lock(state->first);
        state->second.push_back(args[0].integerValue());
    });
    std::vector<int64_t> seenAtClose;
    client->setInvalidationHandler([&, state](core::ErrorPtr) {
        {
            std::lock_guard lock(state->first);
            // The snapshot is taken inside the invalidation handler. A call handled after the
            // close would be missing from it, so a size of 20 proves the order as well as the
            // number.
            seenAtClose = state->second;
        }
        closed->signal();
    });
    client->resume();
    ASSERT_TRUE(waitFor(closed));
    ASSERT_EQ(seenAtClose.size(), 20u);   // every call came before the end, in order
    for (int64_t i = 0; i < 20; ++i)
        EXPECT_EQ(seenAtClose[size_t(i)], i);
    listener->invalidate();
}

TEST(Connection, NoServiceMeansNoConnection)
{
    core::TemporaryWatchRoot root;
    auto client = Connection::create("test.absent", PeerRequirement::sameUser());
    client->resume();
    EXPECT_FALSE(client->isValid());
    Answer answer;
    // The call is made on a connection that never opened, and its response must run all the same.
    client->call("echo", core::Array{}, answer.handler());
    ASSERT_TRUE(waitFor(answer.done));
    EXPECT_TRUE(answer.error);

    core::ErrorPtr error;
    // A name that would climb out of the directory gets no path, and the reason is given through
    // the error.
    EXPECT_FALSE(Connection::socketPathForService("../escape", &error));
    EXPECT_TRUE(error);
}

TEST(Connection, IdleClientsDoNotKeepANewCallerWaiting)
{
    core::TemporaryWatchRoot root;
    EchoService service;
    auto path = Connection::socketPathForService("test.echo", nullptr);
    ASSERT_TRUE(path);
    std::vector<int> idle;
    // Both ends of each connection are in this process, so 300 clients hold about 600 descriptors.
    for (int i = 0; i < 300; ++i) {
        int fd = rawClient(*path);
        ASSERT_GE(fd, 0) << "client " << i;
        idle.push_back(fd);
    }
    // Every idle client has been taken on by the service.
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard lock(service.mutex);
            if (service.connections.size() == idle.size())
                break;
        }
        // Nobody signals this new semaphore, so the wait is a plain 5 ms sleep, taken with the
        // mutex released so that the service can add connections.
        core::Semaphore::create()->wait(core::Deadline::after(0.005));
    }
    {
        std::lock_guard lock(service.mutex);
        // The loop ends the same way on success and on timeout; this tells them apart.
        ASSERT_EQ(service.connections.size(), idle.size());
    }
    // A new caller is answered well within a generous bound (it takes milliseconds).
    auto client = Connection::create("test.echo", PeerRequirement::sameUser());
    client->resume();
    Answer answer;
    client->call("echo", core::Array{"hello"}, answer.handler());
    ASSERT_TRUE(answer.done->wait(core::Deadline::after(10))) << "no answer with 300 idle clients connected";
    EXPECT_EQ(answer.reply, (core::Array{"hello"}));
    client->invalidate();
    for (int fd : idle)
        ::close(fd);
}

TEST_P(ConnectionHandling, APeerThatDoesNotReadItsRepliesIsClosed)
{
    core::TemporaryWatchRoot root;
    EchoService service(PeerRequirement::sameUser(), quick());
    auto path = Connection::socketPathForService("test.echo", nullptr);
    ASSERT_TRUE(path);
    int fd = rawClient(*path);
    ASSERT_GE(fd, 0);
    // Calls whose echoed replies add up to four times the bound; the client never reads one.
    ipc::Message call;
    call.operation = "echo";
    call.wantsReply = true;
    // Each call carries 262,144 bytes, and the echo sends as many back, so unread replies pile up
    // about as fast as calls are sent.
    call.arguments = core::Array{core::Data(std::vector<uint8_t>(256 << 10, 0x5a))};
    size_t sent = 0;
    // The kernel's socket buffers take some of the replies before the service has to queue them,
    // so the total goes well past the bound to be sure of reaching it.
    for (uint64_t serial = 1; sent < 4 * Connection::kMaxQueuedBytes; ++serial) {
        call.serial = serial;
        auto frame = ipc::FrameReader::encode(call.toValue());
        // Without MSG_NOSIGNAL, writing to a closed socket would raise SIGPIPE and end the test
        // process. A short or failed send is the expected way out of the loop.
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size()))
            break;   // the service closed the connection
        sent += frame.size();
    }
    ASSERT_TRUE(service.invalidated->wait(core::Deadline::after(10))) << "the connection was kept";
    {
        std::lock_guard lock(service.mutex);
        ASSERT_EQ(service.invalidations.size(), 1u);
        // The code must be Overflow: a connection that ended for another reason would not show
        // that the bound works.
        EXPECT_EQ(service.invalidations[0]->code(), Connection::Overflow) << service.invalidations[0]->description();
    }
    ::close(fd);
}

// Bool() runs each TEST_P twice, with false and with true, and the names make a failure show which
// way of handling broke.
INSTANTIATE_TEST_SUITE_P(QueuedOrQuick, ConnectionHandling, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Quick" : "Queued"; });

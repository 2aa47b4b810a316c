// The watch's device against the real stand-in daemon (sim/checkwelld) over the daemon link.
#include <Connection/Listener.h>
#include <Core/Json.h>
#include <Core/Log.h>
#include <Core/WatchFileSystem.h>
#include <Diagnostics/Shared/Engine/DALog.h>
#include <Core/TemporaryWatchRoot.h>
#include <Diagnostics/Shared/Engine/CWDevice.h>
#include <Diagnostics/Shared/Engine/DAWMSMessages.h>
#include <Diagnostics/Shared/Engine/testing/DADeviceFakes.h>
#include <gtest/gtest.h>
#include <tests/engine/ChildProcess.h>
#include <tests/engine/DaemonControl.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

using namespace testing_fakes;

namespace {

// Lists the phase number of each record in the order the daemon received them, so that a test can
// compare a whole run at once. A record without a phase is not handled here.
std::vector<int64_t> phases(const core::Array& states)
{
    std::vector<int64_t> out;
    for (const auto& s : states)
        out.push_back(s.ifDictionary()->get("phase")->integerValue());
    return out;
}

// Copies the newest record. With no records yet it gives an empty dictionary, so a caller may look
// up a key and simply find nothing.
core::Dictionary last(const core::Array& states)
{
    return states.empty() ? core::Dictionary() : *states.values().back().ifDictionary();
}

// An absent list, a null and an empty list all give an empty vector. A test that needs the list
// itself to be there has to check that separately.
std::vector<int64_t> errorCodes(const core::Dictionary& state)
{
    std::vector<int64_t> out;
    if (auto errors = state.get("errors"); errors && errors->ifArray())
        for (const auto& e : *errors->ifArray())
            out.push_back(e.ifDictionary()->get("code")->integerValue());
    return out;
}

// Runs a real daemon process next to a device in the test's own process. Tests play the session by
// calling the device's session methods, and use the control link both to send daemon messages and
// to read the records that arrived. Sends are asynchronous, so a test waits for a record count
// before it looks at the records.
class CWDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.host->headless = {{4282, true}};
        daemon = std::make_unique<ChildProcess>(ChildProcess::buildProgram("checkwelld"), daemonArguments());
        // The control link and the device both need a daemon that is already listening. If this
        // fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(daemon->waitForLine("ready")) << "checkwelld did not start";
        control = std::make_unique<DaemonControl>();
        device = CWDevice::create(fx.context());
        device->setDelegate(fx.screen);
        session = std::make_shared<FakeSession>("FH7Q2LLPJ9");
    }
    // The pointers are tested because a SetUp that stopped early leaves some of them empty. The
    // device's link and the control link go before the daemon, so it is still there while its
    // clients leave.
    void TearDown() override
    {
        if (device)
            device->connection()->invalidate();
        control.reset();
        if (daemon) {
            // Catches a daemon that died after the test's last check had already passed.
            EXPECT_TRUE(daemon->isRunning()) << "the daemon ended during the test";
        }
        daemon.reset();
    }
    // SetUp asks for these, not the constructor, so an override in a derived fixture takes effect.
    virtual std::vector<std::string> daemonArguments() { return {}; }

    // Starts the device on a fake session; answers that session.
    std::shared_ptr<FakeSession> startDevice()
    {
        device->start();
        return sessions.waitForStartedSession();
    }
    size_t sent() { return control->states().size(); }
    // Waits for n records or more. A test that must rule out an extra record compares sent() with
    // the exact number afterwards.
    bool waitForSent(size_t n)
    {
        return control->waitForStates([n](const core::Array& s) { return s.size() >= n; });
    }

    // The first member, so it is built before anything that uses the watch's files and removed
    // after all of it.
    core::TemporaryWatchRoot root;
    FakeSessionFactory sessions;
    DeviceFixture fx;
    std::unique_ptr<ChildProcess> daemon;
    std::unique_ptr<DaemonControl> control;
    std::shared_ptr<CWDevice> device;
    std::shared_ptr<FakeSession> session;
};

}

// Walks one session from start to end and checks the record sent at each step, then the copy the
// daemon keeps on file.
TEST_F(CWDeviceTest, PhasesReachTheDaemonInOrder)
{
    ASSERT_TRUE(control->waitForClients(1));
    auto s = startDevice();
    ASSERT_TRUE(s);
    device->sessionQueryPropertiesFilteredByComponents(s, core::Array{}, [](core::Array) {});
    device->sessionDidStart(s);
    device->sessionDidStartTestSuite(s, "Suite A", "first");
    device->sessionDidUpdateTestSuiteProgress(s, 0.5);
    device->sessionDidUpdateTestSuiteProgress(s, 0.5);   // the same value: no send
    device->sessionDidUpdateTestSuiteProgress(s, 1);
    device->sessionDidCompleteTestSuite(s, "Suite A", "first");
    device->sessionDidEndWithError(s, nullptr);
    ASSERT_TRUE(waitForSent(8));

    auto states = control->states();
    // Nine session calls follow the start, but the repeated 0.5 sends nothing, which leaves eight
    // records of which the query gives phase 3. Records 3 to 6 are the suite's start, progress
    // 0.5, progress 1 and the suite's completion, and the checks below rely on these positions.
    EXPECT_EQ(phases(states), (std::vector<int64_t>{2, 3, 4, 4, 4, 4, 4, 1}));
    EXPECT_EQ(states[3].ifDictionary()->get("suiteName"), core::Value("Suite A"));
    EXPECT_EQ(states[4].ifDictionary()->get("progress"), core::Value(0.5));
    EXPECT_EQ(states[5].ifDictionary()->get("progress"), core::Value(1));
    auto done = *states[6].ifDictionary();
    // Completing the suite clears its name in the record and moves it into the history, so it must
    // not show up in both places.
    EXPECT_TRUE(done.get("suiteName")->isNull());
    ASSERT_EQ(done.get("history")->ifArray()->size(), 1u);
    EXPECT_EQ((*done.get("history")->ifArray())[0].ifDictionary()->get("testSuiteName"), core::Value("Suite A"));
    EXPECT_EQ((*done.get("history")->ifArray())[0].ifDictionary()->get("skipped"), core::Value(false));
    EXPECT_EQ(last(states).get("phaseName"), core::Value("Inactive"));

    // Every record carries the time of its own send, in order.
    int64_t previous = 0;
    for (const auto& st : states) {
        int64_t t = st.ifDictionary()->get("timestamp")->integerValue();
        // Two sends may carry the same time, but a later record may not carry an earlier one.
        EXPECT_GE(t, previous);
        previous = t;
    }
    EXPECT_EQ(sent(), 8u);

    // The daemon keeps the last record as JSON for the command line.
    auto file = core::WatchFileSystem::readFile(CheckwellDaemon::kStateFile);
    ASSERT_TRUE(file);
    core::ErrorPtr error;
    auto kept = core::Json::parse(*file, &error);
    ASSERT_FALSE(error);
    // Compares the whole record, so no key may be lost or change its type on the way through JSON.
    EXPECT_EQ(kept, core::Value(last(states)));
}

// The link to the daemon works from the moment the device is created, so a request can arrive
// while no session exists. The device must then describe itself as not running instead of staying
// silent.
TEST_F(CWDeviceTest, TheDaemonCanAskBeforeStart)
{
    ASSERT_TRUE(control->waitForClients(1));
    auto reply = control->send(DAWMSMessageRequestDeviceState, true, "wait");
    ASSERT_TRUE(reply);
    // The size is checked before indexing: element 1 is the reply's name and element 2 its data.
    ASSERT_EQ(reply->size(), 3u);
    EXPECT_EQ((*reply)[1], core::Value(DAWMSMessageMessageReceived));
    auto state = *(*reply)[2].ifDictionary();
    EXPECT_EQ(state.get("phaseName"), core::Value("Not Running"));
    EXPECT_EQ(state.get("progress"), core::Value(-1));
    EXPECT_TRUE(state.get("timestamp")->isInteger());
}

// Sends each message both ways where the answer may differ. An unknown message is answered only
// when a reply is expected, while a state request is answered in either case.
TEST_F(CWDeviceTest, EveryDaemonMessageWithAndWithoutReply)
{
    ASSERT_TRUE(control->waitForClients(1));
    auto s = startDevice();
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitForSent(1));

    struct Case {
        const char* name;
        bool expects;
        std::optional<std::string> replyName;   // none: no reply at all
        bool replyHasState;
    };
    const Case cases[] = {
        {DAWMSMessageIdleDevice, true, DAWMSMessageMessageReceived, false},
        {DAWMSMessageIdleDevice, false, std::nullopt, false},
        {DAWMSMessageRequestDeviceState, true, DAWMSMessageMessageReceived, true},
        {DAWMSMessageRequestDeviceState, false, DAWMSMessageMessageReceived, true},   // answered even unasked
        {DAWMSMessageWakeDevice, true, DAWMSMessageUnknownMessage, false},
        {DAWMSMessageWakeDevice, false, std::nullopt, false},
        {DAWMSMessageDeviceIsAwake, true, DAWMSMessageUnknownMessage, false},
        {DAWMSMessageDeviceIsLocked, true, DAWMSMessageUnknownMessage, false},
        {"noSuchMessage", true, DAWMSMessageUnknownMessage, false},
        {"noSuchMessage", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        size_t before = control->replies().size();
        ASSERT_TRUE(control->send(c.name, c.expects, "log"));
        // A request answered in order after this one shows whether this one was answered.
        ASSERT_TRUE(control->send(DAWMSMessageRequestDeviceState, true, "wait"));
        auto replies = control->replies();
        // The probe always adds one reply, and the message under test adds one more if it is
        // answered. Starting from 3 replies, an answered message leads to 5 and an unanswered one
        // to 4.
        size_t expected = before + (c.replyName ? 2 : 1);
        ASSERT_EQ(replies.size(), expected) << c.name << " expects " << c.expects;
        if (!c.replyName)
            continue;
        // Replies are logged in order, so the first new one belongs to the message under test and
        // the probe's comes after it.
        auto reply = *replies[before].ifDictionary();
        EXPECT_EQ(reply.get("message"), core::Value(c.name));
        EXPECT_EQ(reply.get("replyName"), core::Value(*c.replyName)) << c.name;
        EXPECT_EQ(reply.get("replyData")->isDictionary(), c.replyHasState) << c.name;
    }
    // Both idleDevice cases must reach the session, including the one that gets no reply.
    EXPECT_GE(s->count("idle"), 2u);
    EXPECT_EQ(device->state()->phase(), DADevicePhaseEnrolling);   // idling does not change the phase
}

TEST_F(CWDeviceTest, RequestedStateIsStampedLaterThanTheLastSend)
{
    ASSERT_TRUE(control->waitForClients(1));
    ASSERT_TRUE(startDevice());
    ASSERT_TRUE(waitForSent(1));
    auto reply = control->send(DAWMSMessageRequestDeviceState, true, "wait");
    ASSERT_TRUE(reply && reply->size() == 3);
    int64_t requested = (*reply)[2].ifDictionary()->get("timestamp")->integerValue();
    int64_t lastSend = last(control->states()).get("timestamp")->integerValue();
    // Strictly greater, because a reply that handed out the last sent record again would carry an
    // equal time.
    EXPECT_GT(requested, lastSend);
}

// Three effects are checked: the reply, which has a name but null data, a record with phase 1 at
// the daemon, and a single "end" call on the session. The last two may come after the reply, so
// the test waits for each.
TEST_F(CWDeviceTest, EndDeviceEndsTheSessionAndAnswers)
{
    ASSERT_TRUE(control->waitForClients(1));
    auto s = startDevice();
    ASSERT_TRUE(s);
    auto reply = control->send(DAWMSMessageEndDevice, true, "wait");
    ASSERT_TRUE(reply && reply->size() == 3);
    EXPECT_EQ((*reply)[1], core::Value(DAWMSMessageMessageReceived));
    EXPECT_TRUE((*reply)[2].isNull());
    ASSERT_TRUE(control->waitForStates([](const core::Array& st) { return !st.empty() && last(st).get("phase") == core::Value(1); }));
    ASSERT_TRUE(waitUntil(s->condition, [&] { return std::count(s->calls.begin(), s->calls.end(), "end") == 1; }));
}

TEST_F(CWDeviceTest, EndDeviceRightAfterStartEndsTheSessionOnceItOpens)
{
    // "endDevice" arrives on the connection's queue while the session opens on the global queue; whichever
    // comes first, the session that opens is ended exactly once. Each run restarts the same device.
    for (size_t run = 0; run < 50; ++run) {
        device->start();
        int replies = 0;
        device->receiveMessage(DAWMSMessageEndDevice, core::Value::null(), true,
                               [&](const std::string& name, const core::Value&) {
                                   EXPECT_EQ(name, DAWMSMessageMessageReceived);
                                   ++replies;
                               });
        // Checked without a wait, so the reply has to be made before receiveMessage returns.
        EXPECT_EQ(replies, 1);
        // The factory still knows the sessions of earlier runs, so the run number picks the one
        // opened in this run.
        auto s = sessions.waitForStartedSession(run);
        ASSERT_TRUE(s) << "run " << run;
        ASSERT_TRUE(waitUntil(s->condition, [&] { return std::count(s->calls.begin(), s->calls.end(), "end") > 0; }))
            << "run " << run << ": the session opened and was never ended";
        // Reports the end as a real session would. Without it the device would stay active and the
        // next start would not open a new session.
        device->sessionDidEndWithError(s, nullptr);
        // The wait above accepts one or more calls; this settles that there was no second one.
        EXPECT_EQ(s->count("end"), 1u) << "run " << run;
        EXPECT_FALSE(device->isActive());
    }
}

TEST_F(CWDeviceTest, EndDeviceBeforeStartDoesNotLeaveTheDeviceDisconnecting)
{
    ASSERT_TRUE(control->waitForClients(1));
    auto reply = control->send(DAWMSMessageEndDevice, true, "wait");
    ASSERT_TRUE(reply);
    ASSERT_TRUE(control->waitForStates([](const core::Array& st) { return !st.empty(); }));
    // Used only for its waiting: the condition ignores the records and looks at the device.
    EXPECT_TRUE(control->waitForStates([&](const core::Array&) { return !device->isDisconnecting(); }));
    // The next start works as the first would.
    auto s = startDevice();
    ASSERT_TRUE(s);
    device->sessionDidStart(s);
    // Reaching the enroll screen shows that the early end request was not kept and applied to this
    // new session.
    EXPECT_TRUE(fx.screen->waitFor("enroll"));
}

// A start during a session must change nothing. The fourth record has to be the progress update;
// had the second start sent a record or reset the state, the phases or the suite name below would
// differ.
TEST_F(CWDeviceTest, SecondStartWhileActiveKeepsTheDaemonsState)
{
    ASSERT_TRUE(control->waitForClients(1));
    auto s = startDevice();
    ASSERT_TRUE(s);
    device->sessionDidStart(s);
    device->sessionDidStartTestSuite(s, "Suite A", "");
    ASSERT_TRUE(waitForSent(3));
    device->start();
    device->sessionDidUpdateTestSuiteProgress(s, 0.3);
    ASSERT_TRUE(waitForSent(4));
    auto states = control->states();
    EXPECT_EQ(phases(states), (std::vector<int64_t>{2, 4, 4, 4}));
    EXPECT_EQ(last(states).get("suiteName"), core::Value("Suite A"));
}

// Covers how the session's error codes turn into the codes in the record, first for a pause and
// then for the end of a session.
TEST_F(CWDeviceTest, StateErrorsForPausesAndEnds)
{
    ASSERT_TRUE(control->waitForClients(1));
    auto s = startDevice();
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitForSent(1));
    auto err = [](int64_t code) { return core::Error::create(TSTErrorDomain, code); };

    device->sessionDidPauseSendingResultForTest(s, 1, err(-1004));   // no change, no send
    // Code -1003 becomes state error 2. Since the pause before it sends nothing, this is the
    // second record; an extra send would satisfy the wait too early and show up in the checks.
    device->sessionDidPauseSendingResultForTest(s, 1, err(-1003));
    ASSERT_TRUE(waitForSent(2));
    EXPECT_EQ(errorCodes(last(control->states())), std::vector<int64_t>{2});
    device->sessionDidResumeSendingResultForTest(s, 1);
    ASSERT_TRUE(waitForSent(3));
    EXPECT_TRUE(errorCodes(last(control->states())).empty());

    struct Case {
        int64_t hostCode;
        int64_t stateError;
    };
    // An end with -1004 is reported as 4, the same as -1002, although a pause with -1004 was
    // ignored above.
    const Case cases[] = {{-1000, 0}, {-1001, 1}, {-1002, 4}, {-1004, 4}};
    // Three records so far: the start, the pause and the resume.
    size_t n = 3;
    for (const auto& c : cases) {
        device->sessionDidResumeSendingResultForTest(s, 1);   // clears the list
        device->sessionDidEndWithError(s, err(c.hostCode));
        // A resume sends a record even when the list is already empty, so each case adds two and
        // the four cases end at 3 + 8 = 11.
        n += 2;
        ASSERT_TRUE(waitForSent(n));
        auto state = last(control->states());
        EXPECT_EQ(errorCodes(state), std::vector<int64_t>{c.stateError}) << c.hostCode;
        EXPECT_EQ(state.get("phase"), core::Value(1));
        // Held in a named value so that the array stays alive for the whole loop below.
        const core::Value errors = state.get("errors").value_or(core::Value());
        ASSERT_TRUE(errors.ifArray());
        for (const auto& e : *errors.ifArray())
            EXPECT_EQ(e.ifDictionary()->get("domain"), core::Value("DADeviceStateErrorDomain"));
    }
    EXPECT_EQ(sent(), n);
}

// Data and dates cannot go into a record, and neither can a container that holds one at any depth.
// Such a setting is dropped whole: "nested" goes completely although its first element is a plain
// 1.
TEST_F(CWDeviceTest, SettingsTheRecordCannotCarryAreLeftOut)
{
    ASSERT_TRUE(control->waitForClients(1));
    auto s = startDevice();
    ASSERT_TRUE(s);
    device->sessionDidUpdateSettings(s,
                                     {{"displayDeviceIdentifier", true},
                                      {"deviceIdentifier", "ABC"},
                                      {"blob", core::Data::fromString("x")},
                                      {"when", core::Date::fromTimeIntervalSince1970(5)},
                                      {"nested", core::Array{1, core::Dictionary{{"d", core::Data()}}}}},
                                     [](core::Dictionary, core::ErrorPtr) {});
    device->sessionDidStart(s);   // a later record still arrives
    // The start, the settings update and the session start give one record each, so the settings
    // are in record 1.
    ASSERT_TRUE(waitForSent(3));
    auto states = control->states();
    auto settings = *states[1].ifDictionary()->get("sessionSettings")->ifDictionary();
    EXPECT_EQ(settings, (core::Dictionary{{"displayDeviceIdentifier", true}, {"deviceIdentifier", "ABC"}}));
    EXPECT_EQ(last(states).get("phase"), core::Value(4));
    // The screen still saw every setting the host sent.
    EXPECT_EQ(device->sessionSettings()->count(), 5u);
}

TEST_F(CWDeviceTest, GarbageOnTheDaemonsSocketClosesOnlyThatConnection)
{
    ASSERT_TRUE(control->waitForClients(1));
    auto path = ipc::Connection::socketPathForService(DAWMSServiceName, nullptr);
    ASSERT_TRUE(path);
    // The last entry is encoded properly by the link's own encoder but holds only a kind and a
    // serial, so the daemon also has to cope with a message that decodes and is incomplete.
    const std::vector<std::vector<uint8_t>> garbage = {
        {0, 0, 0, 4, 0xde, 0xad, 0xbe, 0xef},
        {0xff, 0xff, 0xff, 0xff},
        ipc::FrameReader::encode(core::Dictionary{{"kind", "call"}, {"serial", 1}}),
    };
    for (const auto& bytes : garbage) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path->c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        char byte;
        // The read blocks until something happens on the socket, and 0 means the other side closed
        // it. An answer from the daemon would give 1 instead.
        EXPECT_EQ(::read(fd, &byte, 1), 0);   // the daemon closed that connection
        ::close(fd);
    }
    EXPECT_TRUE(daemon->isRunning());
    auto s = startDevice();
    ASSERT_TRUE(s);
    EXPECT_TRUE(waitForSent(1));   // the app's own link still works
}

// Calls the connection directly, because the device itself would send only well-formed records. No
// session is started, so the device adds no record of its own and the final count of 0 is exact.
TEST_F(CWDeviceTest, TheDaemonAnswersNoToAnUndecodableRecord)
{
    ASSERT_TRUE(control->waitForClients(1));
    struct Case {
        const char* name;
        core::Value data;
    };
    const Case cases[] = {
        {"wrong kind", core::Dictionary{{"$class", "DADeviceState"}, {"phase", "x"}}},
        {"not a record", core::Value(7)},
        {"history of strings", core::Dictionary{{"$class", "DADeviceState"}, {"history", core::Array{"x"}}}},
    };
    for (const auto& c : cases) {
        auto done = core::Semaphore::create();
        std::optional<core::Array> answer;
        device->connection()->call(DAWMSMessageSendingOperation, core::Array{DAWMSMessageDeviceState, c.data, false},
                                   [&](std::optional<core::Array> reply, core::ErrorPtr) {
                                       // Stored before the signal, so the test sees it once the
                                       // wait returns.
                                       answer = reply;
                                       done->signal();
                                   });
        ASSERT_TRUE(done->wait(core::Deadline::after(kSafetySeconds))) << c.name;
        ASSERT_TRUE(answer && !answer->empty()) << c.name;
        // A refusal is still a reply: its first element is false, and the call does not fail.
        EXPECT_EQ((*answer)[0], core::Value(false)) << c.name;
    }
    EXPECT_EQ(sent(), 0u);
}

namespace {

// A stand-in for the daemon that is not the daemon's program: the app must not trust it.
class ImpostorTest : public ::testing::Test {
protected:
    core::TemporaryWatchRoot root;
};

}

// The listener takes the daemon's service name but runs inside the test program, so the device
// finds a service whose program does not match. It has to exist before the device does, since the
// device connects while it is created.
TEST_F(ImpostorTest, ADaemonFromAnotherProgramIsRefused)
{
    core::ErrorPtr error;
    // The listener itself accepts the same user, so the refusal can only come from the device's
    // side.
    auto listener = ipc::Listener::create(DAWMSServiceName, ipc::PeerRequirement::sameUser(), &error);
    ASSERT_TRUE(listener);
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto accepted = std::make_shared<std::atomic<int>>(0);
    listener->setNewConnectionHandler([calls, accepted](std::shared_ptr<ipc::Connection> c) {
        ++*accepted;
        c->setExportedHandler([calls](const std::string&, const core::Array&, ipc::Connection::Reply) { ++*calls; });
        c->resume();
        return true;
    });
    listener->resume();

    // Started before the device is created, because the refusal is logged during creation.
    core::LogCapture capture;
    DeviceFixture fx;
    auto device = CWDevice::create(fx.context());
    EXPECT_FALSE(device->connection()->isValid());
    EXPECT_TRUE(capture.contains("is not \"checkwelld\""));
    // With the link refused, a send has to fail with a log entry, and the handler's call count
    // below must stay at 0.
    device->syncState();
    EXPECT_TRUE(eventually([&] { return capture.contains("Failed to sync device state"); }));
    EXPECT_EQ(*calls, 0);
    listener->invalidate();
}

namespace {

// Tells the daemon to serve a user id one above the test's own, so this client is the wrong user
// although its program is the right one.
class CWDeviceOfAnotherUserTest : public CWDeviceTest {
protected:
    std::vector<std::string> daemonArguments() override { return {"--client-uid", std::to_string(getuid() + 1)}; }
};

}

// Does not wait for a client first, as the other tests do, because none is ever accepted. The
// session itself still starts without the daemon.
TEST_F(CWDeviceOfAnotherUserTest, TheDaemonRefusesAClientItDoesNotServe)
{
    auto s = startDevice();
    ASSERT_TRUE(s);
    device->sessionDidStart(s);
    // Here the daemon refuses, so the device learns of it only some time after connecting and the
    // test has to poll.
    EXPECT_TRUE(eventually([&] { return !device->connection()->isValid(); }));
    EXPECT_EQ(control->clients(), 0);
    EXPECT_EQ(sent(), 0u);
}

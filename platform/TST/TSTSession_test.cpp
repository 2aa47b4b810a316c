/*
 * Exercises a TSTSession from the app's side: which serial numbers yield one, how a failed link to
 * the host is reported, how a factory takes over creation, and how host calls are filtered and
 * answered. EndRecorder is a delegate that ignores requests and notes the end of the session;
 * CallRecorder builds on it to log calls about a test and to answer queries with fixed lists. Most
 * tests drive the session directly through handleHostCall or the factory, while the one that calls
 * start waits on the recorder's semaphore for the end.
 */
#include <Connection/Listener.h>
#include <Core/Semaphore.h>
#include <Core/TemporaryWatchRoot.h>
#include <TST/TSTSession.h>
#include <TST/TSTTestAttributes.h>
#include <gtest/gtest.h>

namespace {

class EndRecorder : public TSTSessionDelegate {
public:
    void sessionStartTest(const Session&, const core::Value&, const core::Dictionary&,
                          const std::shared_ptr<TSTTestResult>&) override
    {
    }
    void sessionCancelTest(const Session&, const core::Value&) override {}
    void sessionQueryAvailableTestsWithCompletionHandler(const Session&, AvailableTestsHandler) override {}
    void sessionQueryPropertiesFilteredByComponents(const Session&, const core::Array&, PropertiesHandler) override {}
    // The error and the count are stored before the signal, so a test that has come back from its
    // wait reads what this call wrote.
    void sessionDidEndWithError(const Session&, const core::ErrorPtr& e) override
    {
        error = e;
        ++ends;
        ended->signal();
    }
    core::ErrorPtr error;
    int ends = 0;
    std::shared_ptr<core::Semaphore> ended = core::Semaphore::create();
};

}

TEST(TSTSession, OnlyAValidSerialNumberGetsASession)
{
    struct Case {
        std::string serial;
        bool session;
    };
    // "ABC" and "ABCD" bracket the shortest accepted length: three characters are refused, four
    // are enough.
    const Case cases[] = {{"", false}, {"ABC", false}, {"ABCD", true}, {"FH7Q2LLPJ9", true}};
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<bool>(TSTSession::sessionWithSerialNumber(c.serial)), c.session) << c.serial;
}

TEST(TSTSession, AHostFromAnotherProgramIsNotTrusted)
{
    core::TemporaryWatchRoot root;
    core::ErrorPtr error;
    // The listener takes the service name before the session starts, and asks of its peers only
    // that they belong to the same user, so the session meets this process under the host's name.
    auto impostor = ipc::Listener::create(TSTSession::kServiceName, ipc::PeerRequirement::sameUser(), &error);
    ASSERT_TRUE(impostor);
    // Atomic because the handler that raises it may run on another thread than the one that checks
    // it.
    std::atomic<int> calls{0};
    impostor->setNewConnectionHandler([&](std::shared_ptr<ipc::Connection> c) {
        c->setExportedHandler([&](const std::string&, const core::Array&, ipc::Connection::Reply) { ++calls; });
        c->resume();
        // Each connection is accepted, which leaves the refusal to the session's side.
        return true;
    });
    impostor->resume();

    auto recorder = std::make_shared<EndRecorder>();
    auto session = TSTSession::sessionWithSerialNumber("FH7Q2LLPJ9");
    session->setDelegate(recorder);
    session->start();
    // The wait is bounded, so a session that never ends fails the test instead of hanging it. Both
    // assertions must hold before the error is dereferenced.
    ASSERT_TRUE(recorder->ended->wait(core::Deadline::after(20)));
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code(), TSTErrorHostUnreachable);
    EXPECT_EQ(recorder->ends, 1);   // reported once, though both the call and the link failed
    EXPECT_EQ(calls, 0);
    impostor->invalidate();
}

TEST(TSTSession, TheFactorySeamMakesTheSessions)
{
    std::vector<std::string> asked;
    TSTSession::setFactory([&](const std::string& serial) {
        asked.push_back(serial);
        return std::make_shared<TSTSession>(serial);
    });
    auto s = TSTSession::sessionWithSerialNumber("AB");   // the seam decides, even for a short serial
    // Clearing the factory brings back the built-in check, as the last expectation shows, and
    // drops a lambda that refers to the local list by reference.
    TSTSession::setFactory(nullptr);
    EXPECT_TRUE(s);
    EXPECT_EQ(asked, std::vector<std::string>{"AB"});
    EXPECT_FALSE(TSTSession::sessionWithSerialNumber("AB"));
}

namespace {

// Keeps every call about a test the session passed on, by operation.
class CallRecorder : public EndRecorder {
public:
    void sessionStartTest(const Session&, const core::Value& id, const core::Dictionary&,
                          const std::shared_ptr<TSTTestResult>&) override
    {
        // The names logged here and below are spelled as handleHostCall takes them, so a test can
        // compare an entry with the operation it sent.
        seen.emplace_back("startTest", id);
    }
    void sessionCancelTest(const Session&, const core::Value& id) override { seen.emplace_back("cancelTest", id); }
    void sessionDidFinishSendingResultForTest(const Session&, const core::Value& id) override
    {
        seen.emplace_back("didFinishSendingResultForTest", id);
    }
    void sessionDidPauseSendingResultForTest(const Session&, const core::Value& id, const core::ErrorPtr&) override
    {
        seen.emplace_back("didPauseSendingResultForTest", id);
    }
    void sessionDidResumeSendingResultForTest(const Session&, const core::Value& id) override
    {
        seen.emplace_back("didResumeSendingResultForTest", id);
    }
    void sessionQueryAvailableTestsWithCompletionHandler(const Session&, AvailableTestsHandler completion) override
    {
        // Completes before returning. The query test looks at its replies straight after the calls
        // and relies on this.
        completion({TSTTestAttributes::attributesWithTestId(2386, "1.0"),
                    TSTTestAttributes::attributesWithTestId(3744, "2.1")});
    }
    void sessionQueryPropertiesFilteredByComponents(const Session&, const core::Array&,
                                                    PropertiesHandler completion) override
    {
        completion(core::Array{core::Dictionary{{"type", "System"}}, core::Dictionary{{"type", "Button"}}});
    }
    std::vector<std::pair<std::string, core::Value>> seen;
};

}

TEST(TSTSession, HostCallsAboutATestNamedOtherThanByAnIntegerAreDropped)
{
    const char* operations[] = {"startTest", "cancelTest", "didFinishSendingResultForTest",
                                "didPauseSendingResultForTest", "didResumeSendingResultForTest"};
    // None of these may be converted into an identifier: 7.5 must not become 7, true must not
    // become 1, and the array must not be unwrapped to the 7 inside it.
    const core::Value refused[] = {core::Value("../../escaped"), core::Value("/tmp/absolute"), core::Value(7.5),
                                   core::Value(true), core::Value::null(), core::Value(core::Array{7})};
    for (const char* op : operations) {
        // A fresh recorder and session for each operation keep the log empty at the start and tie
        // a failure to the operation named in the message.
        auto recorder = std::make_shared<CallRecorder>();
        auto session = std::make_shared<TSTSession>("FH7Q2LLPJ9");
        session->setDelegate(recorder);
        for (const auto& id : refused)
            session->handleHostCall(op, core::Array{id, core::Dictionary()}, {});
        session->handleHostCall(op, core::Array{}, {});   // no identifier at all
        EXPECT_TRUE(recorder->seen.empty()) << op;
        // After seven dropped calls, one with an integer must get through. This shows that the
        // drops came from the identifiers and not from an unknown operation name.
        session->handleHostCall(op, core::Array{2386, core::Dictionary()}, {});
        ASSERT_EQ(recorder->seen.size(), 1u) << op;
        EXPECT_EQ(recorder->seen[0], (std::pair<std::string, core::Value>(op, 2386)));
    }
}

TEST(TSTSession, QueriesAreAnsweredWithTheListAsTheReplysOneArgument)
{
    auto recorder = std::make_shared<CallRecorder>();
    auto session = std::make_shared<TSTSession>("FH7Q2LLPJ9");
    session->setDelegate(recorder);
    std::vector<core::Array> replies;
    auto keep = [&](core::Array a) { replies.push_back(std::move(a)); };
    session->handleHostCall("queryAvailableTests", {}, keep);
    // The component list is one argument of the call, so even an empty list is wrapped in the
    // argument array.
    session->handleHostCall("queryProperties", core::Array{core::Array{}}, keep);
    // The attributes objects must arrive as dictionaries of testId and version, while the property
    // dictionaries go out as the delegate gave them.
    ASSERT_EQ(replies.size(), 2u);
    // One argument each, the whole list (not the list's entries as the reply's arguments).
    EXPECT_EQ(replies[0], (core::Array{core::Value(core::Array{core::Dictionary{{"testId", 2386}, {"version", "1.0"}},
                                                               core::Dictionary{{"testId", 3744}, {"version", "2.1"}}})}));
    EXPECT_EQ(replies[1], (core::Array{core::Value(core::Array{core::Dictionary{{"type", "System"}},
                                                               core::Dictionary{{"type", "Button"}}})}));
}

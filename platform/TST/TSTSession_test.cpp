#include <Connection/Listener.h>
#include <Core/Semaphore.h>
#include <Core/TemporaryWatchRoot.h>
#include <TST/TSTSession.h>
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
    const Case cases[] = {{"", false}, {"ABC", false}, {"ABCD", true}, {"FH7Q2LLPJ9", true}};
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<bool>(TSTSession::sessionWithSerialNumber(c.serial)), c.session) << c.serial;
}

TEST(TSTSession, AHostFromAnotherProgramIsNotTrusted)
{
    core::TemporaryWatchRoot root;
    core::ErrorPtr error;
    auto impostor = ipc::Listener::create(TSTSession::kServiceName, ipc::PeerRequirement::sameUser(), &error);
    ASSERT_TRUE(impostor);
    std::atomic<int> calls{0};
    impostor->setNewConnectionHandler([&](std::shared_ptr<ipc::Connection> c) {
        c->setExportedHandler([&](const std::string&, const core::Array&, ipc::Connection::Reply) { ++calls; });
        c->resume();
        return true;
    });
    impostor->resume();

    auto recorder = std::make_shared<EndRecorder>();
    auto session = TSTSession::sessionWithSerialNumber("FH7Q2LLPJ9");
    session->setDelegate(recorder);
    session->start();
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
    TSTSession::setFactory(nullptr);
    EXPECT_TRUE(s);
    EXPECT_EQ(asked, std::vector<std::string>{"AB"});
    EXPECT_FALSE(TSTSession::sessionWithSerialNumber("AB"));
}

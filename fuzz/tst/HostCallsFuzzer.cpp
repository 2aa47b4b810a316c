// What the service host sends the app's session: frames read as calls and handed to the session as its
// connection would. Every call reaches the delegate with arguments of the kinds it expects (test identifiers
// are integers), queries are answered in the shape the host reads, and nothing crashes.
#include <TST/TSTSession.h>
#include <TST/TSTTestAttributes.h>
#include <TST/TSTTestResult.h>
#include <fuzz/support/FrameCalls.h>
#include <cstdlib>

namespace {

// Plays the app behind the session and turns the session's callbacks into checks. Callbacks that
// name a test pass its identifier to requireInteger, progress has to be a number, and a pause has
// to bring its error. The two queries are answered at once through their completion handlers, and
// the entry point then checks the shape of what the host gets back.
class Delegate : public TSTSessionDelegate {
public:
    void sessionStartTest(const Session&, const core::Value& testId, const core::Dictionary&,
                          const std::shared_ptr<TSTTestResult>& result) override
    {
        requireInteger(testId);
        // The result object has to exist and carry the identifier the host named, so that output
        // cannot end up under another test.
        if (!result || result->testId() != testId)
            std::abort();
    }
    void sessionCancelTest(const Session&, const core::Value& testId) override { requireInteger(testId); }
    void sessionQueryAvailableTestsWithCompletionHandler(const Session&, AvailableTestsHandler completion) override
    {
        // A null sits between the two tests, yet the entry point demands a list of exactly two, so
        // the session has to drop it: three entries go in, 2386 and 3744 come out.
        completion({TSTTestAttributes::attributesWithTestId(2386, "1.0"), nullptr,
                    TSTTestAttributes::attributesWithTestId(3744, "2.1")});
    }
    void sessionQueryPropertiesFilteredByComponents(const Session&, const core::Array& components,
                                                    PropertiesHandler completion) override
    {
        completion(components);
    }
    void sessionDidEndWithError(const Session&, const core::ErrorPtr&) override { ++ends; }
    void sessionDidFinishSendingResultForTest(const Session&, const core::Value& testId) override
    {
        requireInteger(testId);
    }
    void sessionDidPauseSendingResultForTest(const Session&, const core::Value& testId,
                                             const core::ErrorPtr& error) override
    {
        requireInteger(testId);
        if (!error)
            std::abort();
    }
    void sessionDidResumeSendingResultForTest(const Session&, const core::Value& testId) override
    {
        requireInteger(testId);
    }
    void sessionDidUpdateTestSuiteProgress(const Session&, const core::Value& progress) override
    {
        // Booleans have a test of their own, so a value that counted as both number and boolean
        // would still abort.
        if (!progress.isNumber() || progress.isBoolean())
            std::abort();
    }
    void sessionDidPauseWithError(const Session&, const core::ErrorPtr& error) override
    {
        if (!error)
            std::abort();
    }

    int ends = 0;

private:
    static void requireInteger(const core::Value& testId)
    {
        // Unlike assert, abort stays in force when NDEBUG is defined, and libFuzzer reports it as
        // a crash.
        if (!testId.isInteger())
            std::abort();
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto delegate = std::make_shared<Delegate>();
    auto session = std::make_shared<TSTSession>("FH7Q2LLPJ9");
    session->setDelegate(delegate);
    fuzzsupport::forEachCall(data, size, [&](const std::string& op, const core::Array& args,
                                             const ipc::Connection::Reply& reply, fuzzsupport::Answers& answers) {
        session->handleHostCall(op, args, reply);
        if (answers.replies.size() > 1)
            std::abort();   // a call is answered at most once
        // A call left unanswered is accepted whatever its op, so the shape checks below apply only
        // to replies that were given.
        if (answers.replies.empty())
            return;
        const core::Array& answer = answers.replies.front();
        if (op == "queryAvailableTests") {
            // The size is tested before answer[0] is read, so an empty answer gives a null list
            // and aborts instead of reading out of range.
            const core::Array* list = answer.size() == 1 ? answer[0].ifArray() : nullptr;
            if (!list || list->size() != 2)
                std::abort();
        } else if (op == "didUpdateSettings" && (answer.size() != 2 || !answer[0].isDictionary())) {
            std::abort();
        }
    });
    if (delegate->ends > 1)
        std::abort();   // a session ends once
    return 0;
}

// The order in which the extension runtime calls a test, seen from a real extension process that writes down
// every call it gets.
#include <Core/WatchPath.h>
#include <Vexbase/testing/VBTestRoot.h>
#include <Vexkit/VKHost.h>
#include <Vexkit/testing/VKTestOutcome.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using vexkit_testing::Outcome;

namespace {

constexpr int64_t kCallOrder = 9003;

class VKExtensionRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // callsFile() lies in this tmp folder, so the folder is there before an extension runs.
        std::filesystem::create_directories(root.path() + "/tmp");
        host->setExtensionsDirectory(VEXKIT_TEST_EXTENSIONS_DIR);
    }

    // Runs the test with these inputs to its end (cancelled once it runs when `cancel` is set) and answers
    // the calls it was given, in order.
    std::vector<std::string> run(const core::Dictionary& inputs, bool cancel = false)
    {
        // The path is the same for each run of a fixture, and ATeardown test runs twice: lines
        // left from the first run would let calls() reach five at once, and the cancel would go
        // out before the second test has started.
        std::filesystem::remove(callsFile());
        Outcome outcome;
        host->beginDiagnosticWithIdentifier(kCallOrder, inputs, nullptr, outcome.completion());
        if (cancel) {
            // Five lines stand for predicates, specifications, parameters, setup and start. The
            // wait is bounded: after 6000 passes the cancel goes out anyway, and the comparison of
            // the calls then shows what was missing.
            for (int i = 0; i < 6000 && calls().size() < 5; ++i)   // until it has started
                host->vk_queue()->sync([] {});
            host->cancelAllDiagnostics();
        }
        // The calls are read after the completion because teardown is written last, and the
        // completion comes only once the extension's process has ended.
        EXPECT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.calls(), 1);
        lastErrorCode = outcome.errorCode();
        return calls();
    }
    std::string callsFile() const { return root.path() + "/tmp/vexkit-calls.txt"; }
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::ifstream in(callsFile());
        // A file that does not exist yet gives an empty list, since getline fails at once on a
        // stream that did not open. That lets run() poll before the first call is written.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    VBTestRoot root;
    std::shared_ptr<VKHost> host = VKHost::create();
    int64_t lastErrorCode = 0;
};

// Builds the three sections a validator each looks at. inputs("pass", "specifications") puts ok =
// false into specifications alone, and the mode goes into parameters.
core::Dictionary inputs(const std::string& mode, const std::string& refused = "")
{
    auto part = [&](const std::string& name, core::Dictionary extra = {}) {
        core::MutableDictionary d(extra);
        if (refused == name)
            d.set("ok", false);
        return core::Value(d.build());
    };
    return core::Dictionary{{"predicates", part("predicates")},
                            {"specifications", part("specifications")},
                            {"parameters", part("parameters", {{"mode", mode}})}};
}

using Calls = std::vector<std::string>;

}

TEST_F(VKExtensionRuntimeTest, ValidatorsRunInOrderAndTheFirstRefusalStopsTheRest)
{
    struct Case {
        std::string refused;
        Calls calls;
    };
    // A refusal cuts the list right after the refusing validator, and no teardown follows because
    // no setup came before it.
    const Case cases[] = {
        {"", {"predicates", "specifications", "parameters", "setup", "start", "teardown"}},
        {"predicates", {"predicates"}},
        {"specifications", {"predicates", "specifications"}},
        {"parameters", {"predicates", "specifications", "parameters"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(inputs("pass", c.refused)), c.calls) << "refused: " << c.refused;
        EXPECT_EQ(lastErrorCode, c.refused.empty() ? 0 : VKErrorInvalidInputs) << c.refused;
    }
}

TEST_F(VKExtensionRuntimeTest, ATestThatFinishedInSetupIsNotStartedButTornDown)
{
    // Finishing in setup leaves out start alone; the run still counts as a success, with error
    // code 0.
    EXPECT_EQ(run(inputs("finishInSetup")), (Calls{"predicates", "specifications", "parameters", "setup", "teardown"}));
    EXPECT_EQ(lastErrorCode, 0);
}

TEST_F(VKExtensionRuntimeTest, TeardownFollowsACancelWhetherTheTestHeedsItOrNot)
{
    // The "cancelled" line is written by a test that heeds the cancel, so it separates the two
    // runs, which otherwise end with the same error code.
    EXPECT_EQ(run(inputs("untilCancelled"), true),
              (Calls{"predicates", "specifications", "parameters", "setup", "start", "cancelled", "teardown"}));
    EXPECT_EQ(lastErrorCode, VKErrorCancelled);
    // A test that never finishes is torn down once the cancel's grace period is over.
    EXPECT_EQ(run(inputs("ignoresCancel"), true),
              (Calls{"predicates", "specifications", "parameters", "setup", "start", "teardown"}));
    EXPECT_EQ(lastErrorCode, VKErrorCancelled);
}

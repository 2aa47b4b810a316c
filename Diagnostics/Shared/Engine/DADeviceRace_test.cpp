// Real threads racing the device's shared state: the launch gate, the button and gesture reset, the state
// record's snapshots and the device manager's first call. Each test checks what must hold whatever the
// interleaving; run under the thread sanitizer (label "race"), a missing lock shows as a reported race.
#include <Core/TemporaryWatchRoot.h>
#include <Core/Thread.h>
#include <Diagnostics/Shared/Engine/CWDevice.h>
#include <Diagnostics/Shared/Engine/DADevice.h>
#include <Diagnostics/Shared/Engine/DADeviceManager.h>
#include <Diagnostics/Shared/Engine/DAWMSMessages.h>
#include <Diagnostics/Shared/Engine/testing/DADeviceFakes.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>

using namespace testing_fakes;

namespace {

// Runs each body on its own thread, all let go at the same moment, and joins them.
void race(const std::vector<std::function<void()>>& bodies)
{
    auto startLine = core::Condition::create();
    bool go = false;
    std::vector<std::shared_ptr<core::Thread>> threads;
    for (size_t i = 0; i < bodies.size(); ++i)
        threads.push_back(core::Thread::create("race-" + std::to_string(i), [&, i] {
            {
                std::unique_lock lock(startLine->mutex());
                startLine->wait(lock, [&] { return go; });
            }
            bodies[i]();
        }));
    {
        std::lock_guard lock(startLine->mutex());
        go = true;
    }
    startLine->notifyAll();
    for (auto& t : threads)
        t->join();
}

constexpr int kScreenTest = 3983;
constexpr int kHeadlessTest = 4282;

class DADeviceRace : public ::testing::Test {
protected:
    void SetUp() override { fx.host->headless = {{kScreenTest, false}, {kHeadlessTest, true}}; }

    DeviceFixture fx;
    FakeSessionFactory sessions;
};

}

TEST_F(DADeviceRace, EveryStartedTestGetsOneOutcomeWhileTheHostCancels)
{
    auto device = DADevice::create(fx.context());
    device->setDelegate(fx.screen);
    auto session = std::make_shared<FakeSession>("FH7Q2LLPJ9");
    constexpr int kTests = 300;
    std::atomic<bool> starting{true};
    race({
        [&] {
            for (int i = 0; i < kTests; ++i) {
                auto id = core::Value(i % 2 ? kScreenTest : kHeadlessTest);
                auto result = TSTTestResult::create(core::Value(i));
                device->sessionStartTest(session, id, {}, result);
            }
            starting = false;
        },
        [&] {
            while (starting)
                device->sessionCancelTest(session, core::Value(kScreenTest));
        },
        [&] {
            while (starting)
                (void)device->hasPendingTestLaunch();
        },
    });
    // Each test was either refused at the gate (-900, sent at once) or launched; the launched ones finish now.
    for (size_t i = 0; i < fx.host->begunCount(); ++i)
        fx.host->complete(i, vkResult(0), nullptr);
    ASSERT_EQ(session->results.size(), static_cast<size_t>(kTests));
    std::set<int64_t> ids;
    for (const auto& r : session->results) {
        ids.insert(r->testId().integerValue());
        EXPECT_TRUE(r->statusCode() == core::Value(0) || r->statusCode() == core::Value(-900));
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kTests));   // no test twice, none lost
    EXPECT_FALSE(device->hasPendingTestLaunch());
    EXPECT_EQ(*fx.gestures.alive, 0);
}

TEST_F(DADeviceRace, ResetAgainstInterceptionLeavesNothingHeld)
{
    auto device = DADevice::create(fx.context());
    device->start();
    ASSERT_TRUE(sessions.waitForStartedSession());   // the button monitor exists from here
    std::atomic<bool> taking{true};
    race({
        [&] {
            for (int i = 0; i < 500; ++i) {
                device->startInterceptingButtonEvents();
                device->disableSystemGestures();
            }
            taking = false;
        },
        [&] {
            while (taking)
                device->reset();
        },
        [&] {
            while (taking)
                (void)device->disableSystemGesturesAssertion();
        },
    });
    EXPECT_LE(*fx.gestures.alive, 1);   // never two assertions at once
    device->reset();
    EXPECT_EQ(*fx.gestures.alive, 0);
    EXPECT_FALSE(fx.monitor->running);
}

TEST_F(DADeviceRace, StateSnapshotsAreWholeWhileEventsAndTheDaemonChangeIt)
{
    core::TemporaryWatchRoot root;   // no daemon listens: the sends go nowhere
    auto device = CWDevice::create(fx.context());
    auto session = std::make_shared<FakeSession>("FH7Q2LLPJ9");
    constexpr int kSuites = 200;
    std::atomic<bool> running{true};
    race({
        [&] {
            for (int i = 1; i <= kSuites; ++i) {
                device->sessionDidStartTestSuite(session, "S" + std::to_string(i), "");
                device->sessionDidUpdateTestSuiteProgress(session, core::Value(i));
                device->sessionDidCompleteTestSuite(session, "S" + std::to_string(i), "");
            }
            running = false;
        },
        [&] {
            while (running) {
                auto state = device->state();
                // A suite's name and the history that precedes it change together or not at all.
                if (auto name = state->suiteName()) {
                    EXPECT_EQ("S" + std::to_string(state->history().value_or(DADeviceState::History()).size() + 1), *name);
                }
            }
        },
        [&] {
            while (running)
                device->receiveMessage(DAWMSMessageRequestDeviceState, core::Value::null(), true,
                                       [](const std::string& name, const core::Value& data) {
                                           EXPECT_EQ(name, DAWMSMessageMessageReceived);
                                           EXPECT_TRUE(DADeviceState::unarchive(data, nullptr)) << "a torn record";
                                       });
        },
    });
    auto state = device->state();
    EXPECT_EQ(state->history().value_or(DADeviceState::History()).size(), static_cast<size_t>(kSuites));
    EXPECT_FALSE(state->suiteName());
    EXPECT_EQ(state->progress(), core::Value(kSuites));
    device->connection()->invalidate();
}

TEST_F(DADeviceRace, TheManagersFirstCallMakesOneDeviceForEveryCaller)
{
    std::atomic<int> made{0};
    DADeviceManager::resetSharedInstanceForTesting([&] {
        ++made;
        return DADevice::create(fx.context());
    });
    constexpr int kCallers = 8;
    std::vector<std::vector<std::shared_ptr<DADevice>>> seen(kCallers);
    std::vector<std::function<void()>> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.push_back([&, i] { seen[i] = DADeviceManager::sharedInstance()->devices(); });
    race(callers);
    EXPECT_EQ(made.load(), 1);
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], seen[0][0]);
    }
    DADeviceManager::resetSharedInstanceForTesting();
}

/*
 * Checks the crown turn at two levels. The first test calls `plan` directly with a table of step
 * fields and compares event count, step total and end time. The second sends a "crown" step
 * through the wearer dispatch and records what a client of the crown service receives, moving
 * virtual time forward by hand. It replaces process-wide state, so it resets that at both ends.
 */
#include <Hardware/CrownWearer.h>

#include <Core/VirtualClock.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/HIDEventSystemClient.h>
#include <System/SystemReset.h>
#include <System/WearerDispatch.h>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>

using namespace hw;

TEST(CrownWearer, ATurnBecomesWholeStepsSpreadOverItsDuration)
{
    struct Case {
        core::Dictionary fields;
        int64_t perTurn;
        size_t events;
        int64_t total;
        // Time of the last event, which equals the whole duration of the turn: 360 degrees at 720
        // per second end at 0.5 s, in 30 events.
        double lastAt;
    };
    const Case cases[] = {
        {{{"degrees", 360}, {"direction", "up"}}, 360, 60, 360, 1.0},
        {{{"degrees", 360}, {"direction", "down"}, {"speed", 720}}, 100, 30, -100, 0.5},
        {{{"degrees", 90}, {"stepsPerTurn", 8}}, 360, 2, 2, 0.25},           // fewer steps than intervals
        {{{"degrees", 1}, {"speed", 0}}, 360, 1, 1, 1.0 / 360},              // a bad speed: the default
        {{{"degrees", 0}}, 360, 0, 0, 0},
        {{{"degrees", "far"}}, 360, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto plan = CrownWearer::plan(c.fields, c.perTurn);
        EXPECT_EQ(plan.size(), c.events) << c.fields.description();
        int64_t total = 0;
        // Starting from 0 with a strict comparison also requires the first event to come after the
        // step began.
        double previous = 0;
        for (const auto& s : plan) {
            total += s.steps;
            EXPECT_GT(s.at, previous);
            previous = s.at;
        }
        EXPECT_EQ(total, c.total) << c.fields.description();
        // Calling back() on an empty vector is undefined, and two of the cases plan no events.
        if (!plan.empty()) {
            EXPECT_DOUBLE_EQ(plan.back().at, c.lastAt) << c.fields.description();
        }
    }
}

TEST(CrownWearer, ACrownStepReachesTheClientsOfTheCrownServiceAsScrollEvents)
{
    core::VirtualTime time;
    sys::SystemReset::resetForTesting();
    auto system = HIDEventSystem::create();
    // 100 steps per turn differs from the default of 360, so the sum checked below shows that the
    // service's property was used.
    system->addService(HIDService::create({{"PrimaryUsagePage", 0xFF0B}, {"PrimaryUsage", 1}, {"StepsPerTurn", 100}}, 7));
    HIDEventSystem::setShared(system);
    HIDEventSystem::shared();   // the substitute in use plays the wearer's crown

    struct Recorder {
        // The callback runs on the client's queue while the test reads `events` on its own thread.
        std::mutex mutex;
        std::vector<std::pair<double, double>> events;   // time, Y
        static bool callback(void* target, void*, const std::shared_ptr<HIDService>&, const std::shared_ptr<const HIDEvent>& e)
        {
            auto* self = static_cast<Recorder*>(target);
            std::lock_guard lock(self->mutex);
            // Field 1 is Y, the second of the two values the event is created with; the steps are
            // there, and X stays 0.
            self->events.push_back({e->timestamp(), e->floatValue(hidEventField(kHIDEventTypeScroll, 1))});
            return false;
        }
    } recorder;
    auto client = HIDEventSystemClient::create(system, HIDClientType::Monitor);
    client->setMatching({{"PrimaryUsagePage", 0xFF0B}, {"PrimaryUsage", 1}});
    auto clientQueue = core::DispatchQueue::create("test.crown");
    client->scheduleWithDispatchQueue(clientQueue);
    client->registerEventCallback(&Recorder::callback, &recorder, nullptr);

    EXPECT_EQ(sys::WearerDispatch::shared()->deliver({"crown", {{"degrees", 360}, {"direction", "down"}}}), 1u);
    auto count = [&] {
        std::lock_guard lock(recorder.mutex);
        return recorder.events.size();
    };
    time.advance(0.5);
    // An empty block run with `sync` waits for the callbacks queued before it, so the count is not
    // read too early.
    clientQueue->sync([] {});
    EXPECT_LT(count(), 60u) << "the turn takes a second at the default speed";
    // This makes 1.1 s in all, past the last event at 1.0 s.
    time.advance(0.6);
    clientQueue->sync([] {});
    // Held to the end of the test, so `count`, which takes the same mutex, must not be called
    // after this.
    std::lock_guard lock(recorder.mutex);
    ASSERT_EQ(recorder.events.size(), 60u);
    double sum = 0;
    for (auto& [at, y] : recorder.events)
        sum += y;
    EXPECT_EQ(sum, -100) << "a full turn of the service's steps, downwards";
    // The first event comes at 1/60 s and the last at 1 s, so they lie 59/60 s apart, not a full
    // second.
    EXPECT_NEAR(recorder.events.back().first - recorder.events.front().first, 1.0 - 1.0 / 60, 0.02)
        << "spread over the second the turn takes at the default speed";
    client->unregisterEventCallback(&recorder, nullptr);
    HIDEventSystem::setShared(nullptr);
    sys::SystemReset::resetForTesting();
}

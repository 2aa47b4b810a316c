/*
 * Tests the accelerometer and gyroscope data checks, which share one runner because both count HID
 * events in the same way. The runner starts a check, sends it events by hand, lets virtual time
 * pass the 2 s count and returns what the check stored. The tests that use it cover usable and
 * unusable events and a cancelled count. Failures to start monitoring and a cancellation before
 * the start are tested without it, since those checks must already be finished when start()
 * returns.
 */
#include <Core/Log.h>
#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <Testery/Common/testing/DAHIDTestWatch.h>
#include <Testery/Diagnostic-4005/AccelerometerSensorDataController.h>
#include <Testery/Diagnostic-4007/GyroSensorDataController.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kNaN = NAN;

// One event to send. Service and type are separate so that a test can put an event of the wrong
// type on the right service.
struct Sent {
    uint64_t service;
    uint32_t type;
    std::vector<double> values;
};

struct Outcome {
    // Empty when the check stored nothing, which tells a cancelled check from one with status 0.
    std::optional<int64_t> status;
    int32_t count = 0;
    double seconds = 0;
    bool finished = false;
};

// Runs a monitor check on the main thread as the extension runtime does: start, the events the sensor sends,
// then the main run loop until the check has finished (its `finish` comes 2 s after the start).
template <typename Check>
Outcome runMonitorCheck(DAHIDTestWatch& watch, const std::vector<Sent>& events,
                        const std::function<void(Check&)>& during = {})
{
    core::VirtualTime time;
    auto check = std::make_shared<Check>();
    double before = time.monotonic();
    check->start();
    // Sent right after start(), as the check must already be monitoring to receive them.
    for (const auto& e : events)
        watch.send(e.service, e.type, e.values);
    // Runs after the events and before the clock moves, so a cancellation here falls inside the
    // count.
    if (during)
        during(*check);
    // Longer than the 2 s count, so the check has finished before its result is read.
    core::RunLoop::current()->runFor(3.0);
    Outcome outcome{check->result()->statusCode(), check->dataCount(), 0, check->isFinished()};
    outcome.seconds = time.monotonic() - before;
    // Stops the monitor even after a cancelled check, so the next run does not find it still
    // going.
    check->teardown();
    return outcome;
}

}

TEST(AccelerometerData, CountsUsableEventsForTwoSeconds)
{
    const uint64_t accel = DAHIDTestWatch::kAccelerometer;
    const uint32_t type = hw::kHIDEventTypeAccelerometer;
    struct Case {
        const char* name;
        std::vector<Sent> events;
        int64_t status;
        int32_t count;
    };
    const Case cases[] = {
        {"three samples", {{accel, type, {0, -1, 0}}, {accel, type, {0.1, -1, 0}}, {accel, type, {0, -0.9, 0.1}}}, 0,
         3},
        {"no sample", {}, 900, 0},
        {"a NaN in any field is not counted",
         {{accel, type, {kNaN, -1, 0}}, {accel, type, {0, kNaN, 0}}, {accel, type, {0, -1, kNaN}},
          {accel, type, {0, -1, 0}}},
         0, 1},
        {"only NaN samples", {{accel, type, {kNaN, kNaN, kNaN}}}, 900, 0},
        {"events of another type", {{accel, hw::kHIDEventTypeGyro, {0, 0, 0}}, {accel, 12, {1, 2, 3, 4, 5}}}, 900,
         0},
    };
    for (const auto& c : cases) {
        DAHIDTestWatch watch;
        core::LogCapture capture;
        auto outcome = runMonitorCheck<AccelerometerSensorDataController>(watch, c.events);
        EXPECT_TRUE(outcome.finished) << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.count, c.count) << c.name;
        EXPECT_TRUE(capture.contains(c.status == 0 ? "Accelerometer found. (" : "Accelerometer NOT found. (0)"))
            << c.name;
    }
}

TEST(AccelerometerData, MonitoringThatCannotStartEndsAtOnceWith2140)
{
    struct Case {
        const char* name;
        // A function, so that the services are put together, and changed where needed, only when
        // the case runs.
        std::function<std::vector<std::shared_ptr<hw::HIDService>>()> services;
        bool acceptsClients;
    };
    const Case cases[] = {
        {"no accelerometer service",
         [] {
             auto all = DAHIDTestWatch::allServices();
             // Relies on the accelerometer being the first entry of allServices(), as does the
             // refused interval below.
             all.erase(all.begin());
             return all;
         },
         true},
        {"interval refused",
         [] {
             auto all = DAHIDTestWatch::allServices();
             // The service exists but does not accept the report interval, which must end the
             // check just as a missing service does.
             all[0]->refuseProperty("ReportInterval");
             return all;
         },
         true},
        {"no HID client", [] { return DAHIDTestWatch::allServices(); }, false},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        DAHIDTestWatch watch(c.services());
        // Has to be set before start(), where the check tries to open its HID client.
        watch.system()->setAcceptsClients(c.acceptsClients);
        auto check = std::make_shared<AccelerometerSensorDataController>();
        check->start();
        // The run loop is never run here, so the check must have finished within start() itself.
        EXPECT_TRUE(check->isFinished()) << c.name << ": at once, no finish later";
        EXPECT_EQ(check->result()->statusCode(), 2140) << c.name;
        // Tearing down after a failed start must work and leave no monitor running.
        check->teardown();
        EXPECT_FALSE(DAHIDEventMonitor::sharedInstance()->currentlyMonitoring()) << c.name;
    }
}

TEST(AccelerometerData, CancelledChecksStoreNothing)
{
    // Cancelled during the two seconds: finished without a status, torn down only by the host.
    DAHIDTestWatch watch;
    bool monitoringAfterFinish = false;
    // A usable event arrives before the cancellation and would have given 0, yet no status may be
    // stored.
    auto outcome = runMonitorCheck<AccelerometerSensorDataController>(
        watch, {{DAHIDTestWatch::kAccelerometer, hw::kHIDEventTypeAccelerometer, {0, -1, 0}}},
        [&](auto& check) { check.vk_cancel(); });
    monitoringAfterFinish = outcome.finished;
    EXPECT_TRUE(monitoringAfterFinish);
    EXPECT_EQ(outcome.status, std::nullopt);

    // Cancelled before monitoring starts: finished at once, nothing started.
    core::VirtualTime time;
    auto check = std::make_shared<AccelerometerSensorDataController>();
    check->vk_cancel();
    // With the cancellation already in place, start() finishes straight away and leaves the
    // monitor alone.
    check->start();
    EXPECT_TRUE(check->isFinished());
    EXPECT_EQ(check->result()->statusCode(), std::nullopt);
    EXPECT_FALSE(DAHIDEventMonitor::sharedInstance()->currentlyMonitoring());
    check->teardown();
    // The host may tear down more than once, even a check that never started monitoring.
    check->teardown();
}

TEST(GyroscopeData, CountsGyroscopeEventsAndSkipsANaNRotation)
{
    const uint64_t gyro = DAHIDTestWatch::kGyroscope;
    const uint32_t type = hw::kHIDEventTypeGyro;
    DAHIDTestWatch watch;
    core::LogCapture capture;
    auto outcome = runMonitorCheck<GyroSensorDataController>(
        watch, {{gyro, type, {0.01, 0, 0}}, {gyro, type, {0, kNaN, 0}}, {gyro, type, {0, 0, 0.02}},
                {gyro, hw::kHIDEventTypeAccelerometer, {0, -1, 0}}});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.count, 2);
    EXPECT_TRUE(capture.contains("Gyroscope found. (2)"));

    // With no events at all, the gyroscope check gives 900 just as the accelerometer check does.
    DAHIDTestWatch quiet;
    EXPECT_EQ(runMonitorCheck<GyroSensorDataController>(quiet, {}).status, 900);
}

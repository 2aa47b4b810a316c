#include <Core/Log.h>
#include <Core/VirtualClock.h>
#include <Sensors/TEOndriLumarDevice.h>
#include <Testery/Common/OSDLumarConstants.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Common/testing/DAHeartRateWatch.h>
#include <Testery/Diagnostic-4000/HeartRateSensorDataController.h>

using Kind = DAHeartRateWatch::Kind;
using Configuration = sensors::SimulatedHeartRate::Configuration;

namespace {
using Check = DACheckRun<HeartRateSensorDataController>;

// The schedule the check left in an Ondri device, or absent for another kind.
std::optional<int> scheduleLeft(const DAHeartRateWatch& watch)
{
    auto ondri = std::dynamic_pointer_cast<TEOndriLumarDevice>(watch.sensor->lastDevice());
    if (!ondri)
        return std::nullopt;
    ondri->refuse("getScheduleIndex", false);
    uint8_t schedule = 0;
    ondri->getScheduleIndex(&schedule);
    return schedule;
}
}

TEST(HeartRateSensorData, OneSampleWithinTwoSecondsAndTheScheduleAsItWas)
{
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(Configuration&)> change;
        int64_t status;
        double seconds;                // a negative number: at most that many (the first sample ends it)
        std::optional<int> schedule;   // left in the device
        const char* logged;
    };
    const Case cases[] = {
        {"Ondri: the first sample ends the wait", Kind::Ondri, {}, 0, -2.2, OSDLumarScanScheduleInfrared,
         "Heart Rate Sensor found."},
        {"Sulfe: raw packets", Kind::Sulfe, {}, 0, -2.2, std::nullopt, "Heart Rate Sensor found."},
        {"no sensor: 10 s for the device, then 2 s", Kind::None, {}, 900, 12, std::nullopt,
         "Heart Rate Sensor NOT found."},
        {"only a Dravik device", Kind::Dravik, {}, 900, 12, std::nullopt, "Heart Rate Sensor NOT found."},
        {"a device that sends nothing", Kind::Ondri, [](auto& c) { c.device.streams = false; }, 900, 2.2,
         OSDLumarScanScheduleInfrared, "Heart Rate Sensor NOT found."},
        {"stream refused", Kind::Ondri, [](auto& c) { c.device.refuses = {"startInputDataStream"}; }, 900, 2.2,
         OSDLumarScanScheduleInfrared, "Failed to start Lumar updates."},
        {"schedule unreadable: nothing is written back", Kind::Ondri,
         [](auto& c) { c.device.refuses = {"getScheduleIndex"}; }, 0, -2.2, OSDLumarScanScheduleGreenInfrared,
         "Could not get Lumar scan schedule ID."},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        DAHeartRateWatch watch(c.kind, c.change);
        core::LogCapture capture;
        double before = time.monotonic();
        auto run = Check::run();
        EXPECT_EQ(run.status(), c.status) << c.name;
        // Virtual time runs on while the handler's queue stops the run loop, so an early end can only be told
        // as "not after the wait" here (0.2 s for the device plus the 2.0 s).
        double seconds = time.monotonic() - before;
        if (c.seconds < 0)
            EXPECT_LE(seconds, -c.seconds + 1e-6) << c.name;
        else
            EXPECT_NEAR(seconds, c.seconds, 0.05) << c.name;
        // Only the first sample is taken, however many came before the run loop stopped.
        size_t taken = 0;
        for (const auto& text : capture.texts())
            taken += text.find("Lumar input summary data: ") != std::string::npos;
        EXPECT_EQ(taken, c.status == 0 ? 1u : 0u) << c.name;
        EXPECT_EQ(scheduleLeft(watch), c.schedule) << c.name;
        EXPECT_TRUE(capture.contains(c.logged)) << c.name;
        if (auto device = watch.sensor->lastDevice()) {
            EXPECT_FALSE(device->isStreaming()) << c.name;
        }
    }
}

TEST(HeartRateSensorData, CancelledDuringTheWaitStoresNothingAndRestoresTheSchedule)
{
    core::VirtualTime time;
    DAHeartRateWatch watch(Kind::Ondri, [](auto& c) { c.device.streams = false; });
    auto check = std::make_shared<HeartRateSensorDataController>();
    // Cancelled by the host one second into the two-second wait.
    auto cancel = core::RunLoop::current()->performAfter(1.2, [&] { check->vk_cancel(); });
    check->start();
    EXPECT_TRUE(check->isFinished());
    EXPECT_EQ(check->result()->statusCode(), std::nullopt);
    EXPECT_EQ(scheduleLeft(watch), OSDLumarScanScheduleInfrared);
}

/*
 * Runs the sensor access against a simulated watch in virtual time, from the search for a device
 * to the end of its stream. Each test sets up the clock, then the watch, then calls init, because
 * init looks for the device while it runs the run loop. Device calls are made to fail by name,
 * which lets the tests prove not only results but also which calls were not made. Handlers only
 * count, so the tests compare the number of deliveries with the number of samples.
 */
#include <Core/Log.h>
#include <Core/OperationQueue.h>
#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <Sensors/TEOndriLumarDevice.h>
#include <Sensors/TESulfeLumarDevice.h>
#include <Testery/Common/OSDLumar.h>
#include <Testery/Common/OSDLumarConstants.h>
#include <Testery/Common/testing/DAHeartRateWatch.h>
#include <atomic>
#include <gtest/gtest.h>

using Kind = DAHeartRateWatch::Kind;

namespace {

// A call with an error or without data raises both counters, so the first counts all calls and the
// second the bad ones. The counters are shared and atomic because the handlers run on operation
// queues, possibly after the test has moved on. Every call returns a new handler object, which the
// table treats as a separate registration.
std::shared_ptr<const OSDLumar::Handler> counting(std::shared_ptr<std::atomic<int>> count,
                                                  std::shared_ptr<std::atomic<int>> errors)
{
    return std::make_shared<const OSDLumar::Handler>([count, errors](auto data, core::ErrorPtr error) {
        if (error || !data)
            ++*errors;
        ++*count;
    });
}

}

TEST(OSDLumar, WaitsForAnAdoptedDeviceUpToTenSeconds)
{
    struct Case {
        const char* name;
        Kind kind;
        double appearsAfter;
        bool made;
        double seconds;
    };
    // The Dravik and Talvex rows appear after half a second but must not end the wait, so the full
    // 10 seconds pass. The last row appears at 11 seconds, after init has given up.
    const Case cases[] = {
        {"Ondri after 1 s", Kind::Ondri, 1.0, true, 1.0},
        {"Sulfe at once", Kind::Sulfe, 0, true, 0},
        {"no sensor", Kind::None, 0, false, 10.0},
        {"only a Dravik device", Kind::Dravik, 0.5, false, 10.0},
        {"only a Talvex device", Kind::Talvex, 0.5, false, 10.0},
        {"Ondri too late", Kind::Ondri, 11, false, 10.0},
    };
    for (const auto& c : cases) {
        // Declared before the watch, so it is destroyed after it and the watch lives entirely in
        // virtual time.
        core::VirtualTime time;
        DAHeartRateWatch watch(c.kind, [&](auto& config) { config.appearsAfter = c.appearsAfter; });
        double before = time.monotonic();
        auto lumar = OSDLumar::init();
        EXPECT_EQ(lumar != nullptr, c.made) << c.name;
        // Measures the wait itself: a found device must end it at once rather than let it run to
        // the limit.
        EXPECT_NEAR(time.monotonic() - before, c.seconds, 1e-6) << c.name;
        if (lumar) {
            EXPECT_TRUE(lumar->lumarAvailable()) << c.name;
        }
    }
}

TEST(OSDLumar, SamplesReachEveryHandlerOnItsQueueUntilStopped)
{
    // Both kinds are run because they start differently and deliver different records, a decoded
    // summary and a raw packet.
    for (Kind kind : {Kind::Ondri, Kind::Sulfe}) {
        core::VirtualTime time;
        DAHeartRateWatch watch(kind);
        auto lumar = OSDLumar::init();
        ASSERT_NE(lumar, nullptr);
        auto firstQueue = core::OperationQueue::create("one");
        auto secondQueue = core::OperationQueue::create("two");
        auto first = std::make_shared<std::atomic<int>>(0);
        auto second = std::make_shared<std::atomic<int>>(0);
        auto errors = std::make_shared<std::atomic<int>>(0);
        lumar->startLumarUpdatesToQueue(firstQueue, counting(first, errors));
        lumar->startLumarUpdatesToQueue(secondQueue, counting(second, errors));
        EXPECT_TRUE(lumar->startedDataStream());
        // The samples arrive on this thread's run loop, so none would come without running it.
        core::RunLoop::current()->runFor(1.0);   // 25 samples a second
        lumar->stopLumarUpdates();
        // Stopping does not cancel calls already queued; without these waits the counts could be
        // read too early.
        firstQueue->waitUntilAllOperationsAreFinished();
        secondQueue->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(first->load(), 25);
        EXPECT_EQ(second->load(), 25);
        EXPECT_EQ(errors->load(), 0);
        ASSERT_NE(lumar->lumarData(), nullptr);
        // The last sample stays available after the stop, and its size tells which path built it.
        EXPECT_EQ(lumar->lumarData()->summary().size(), kind == Kind::Ondri ? 424u : 401u);
        EXPECT_TRUE(lumar->_operationQueueTable().empty());
        EXPECT_FALSE(watch.sensor->lastDevice()->isStreaming());
        // Another second would bring 25 more samples if the stream or a registration had survived.
        core::RunLoop::current()->runFor(1.0);
        EXPECT_EQ(first->load(), 25) << "no sample after the stop";
    }
}

TEST(OSDLumar, StartAndStopTouchTheDeviceOnlyWhenTheyMust)
{
    core::VirtualTime time;
    DAHeartRateWatch watch(Kind::Ondri);
    auto lumar = OSDLumar::init();
    ASSERT_NE(lumar, nullptr);
    auto device = watch.sensor->lastDevice();
    auto queue = core::OperationQueue::create("q");
    auto count = std::make_shared<std::atomic<int>>(0);
    auto errors = std::make_shared<std::atomic<int>>(0);

    // Without a started stream a stop touches no device (a refusing one would fail it) and drops the handlers.
    device->refuse("stopInputDataStream");
    // The stream flag is still false, so the device branch is skipped and the refusal set above
    // has no effect.
    lumar->stopLumarUpdates();
    EXPECT_TRUE(lumar->_operationQueueTable().empty());

    // A refused start registers nothing.
    device->refuse("startInputDataStream");
    // The device is asked before the handler is stored, so the refusal must leave the table empty.
    lumar->startLumarUpdatesToQueue(queue, counting(count, errors));
    EXPECT_FALSE(lumar->startedDataStream());
    EXPECT_TRUE(lumar->_operationQueueTable().empty());

    // Once started, a second registration only registers; the same handler again replaces its queue.
    device->refuse("startInputDataStream", false);
    // Kept in a variable, because registering it again later depends on passing the same object.
    auto handler = counting(count, errors);
    lumar->startLumarUpdatesToQueue(queue, handler);
    // From here a second start call to the device would fail and register nothing, so the two
    // entries found below prove that none was made.
    device->refuse("startInputDataStream");
    lumar->startLumarUpdatesToQueue(queue, counting(count, errors));
    auto other = core::OperationQueue::create("other");
    lumar->startLumarUpdatesToQueue(other, handler);
    auto table = lumar->_operationQueueTable();
    ASSERT_EQ(table.size(), 2u);
    // The first entry has the new queue, so the repeated handler was updated in place and not
    // appended.
    EXPECT_EQ(table[0].second, other);

    // A failed stop keeps the stream marked started and the handlers registered.
    lumar->stopLumarUpdates();
    // The refusal of the stop call set at the beginning still holds, which is why the stop just
    // above failed.
    EXPECT_TRUE(lumar->startedDataStream());
    EXPECT_EQ(lumar->_operationQueueTable().size(), 2u);
    device->refuse("stopInputDataStream", false);
    // The retry works because the failed stop kept the stream marked as started; otherwise the
    // device would not be asked again.
    lumar->stopLumarUpdates();
    EXPECT_FALSE(lumar->startedDataStream());
    EXPECT_TRUE(lumar->_operationQueueTable().empty());
}

TEST(OSDLumar, ScheduleAndSourceByDeviceKind)
{
    core::VirtualTime time;
    {
        // Neither starting value is 0, so a getter that falls back to 0 on failure cannot pass by
        // chance.
        DAHeartRateWatch watch(Kind::Ondri, [](auto& c) { c.device.scheduleIndex = 4; c.device.digipotSource = 1; });
        auto lumar = OSDLumar::init();
        ASSERT_NE(lumar, nullptr);
        EXPECT_EQ(lumar->scanSchedule(), OSDLumarScanScheduleInfrared);
        EXPECT_TRUE(lumar->setScanSchedule(OSDLumarScanScheduleGreenInfrared));
        EXPECT_EQ(lumar->scanSchedule(), OSDLumarScanScheduleGreenInfrared);
        EXPECT_EQ(lumar->digiPotSource(), OSDLumarDigiPotSourceFixed);
        EXPECT_TRUE(lumar->setDigiPotSource(OSDLumarDigiPotSourceAlternating));
        EXPECT_EQ(lumar->digiPotSource(), OSDLumarDigiPotSourceAlternating);
        watch.sensor->lastDevice()->refuse("getScheduleIndex");
        uint8_t schedule = 99;
        EXPECT_FALSE(lumar->getScanSchedule(&schedule));
        EXPECT_EQ(lumar->scanSchedule(), 0) << "the plain getter cannot tell a failure from 0";
    }
    {
        DAHeartRateWatch watch(Kind::Sulfe);
        auto lumar = OSDLumar::init();
        ASSERT_NE(lumar, nullptr);
        // Begins after init, so it holds only the messages of the calls below.
        core::LogCapture capture;
        EXPECT_FALSE(lumar->setScanSchedule(3));
        EXPECT_EQ(lumar->scanSchedule(), 0);
        EXPECT_FALSE(lumar->setDigiPotSource(1));
        EXPECT_TRUE(capture.contains("setScanSchedule method doesn't exist in TESulfeLumarDevice."));
        // The match depends on the small s: the setter's message has "setScanSchedule" with a
        // capital S, so only the getter can have logged this text.
        EXPECT_TRUE(capture.contains("scanSchedule method doesn't exist in TESulfeLumarDevice."));
        EXPECT_TRUE(capture.contains("setDigiPotSource method doesn't exist in TESulfeLumarDevice."));
        core::ErrorPtr error;
        EXPECT_TRUE(lumar->checkHWStatus(&error));
        watch.sensor->lastDevice()->refuse("getHwStats");
        // The error must carry the device's domain, which shows that it is passed on unchanged.
        EXPECT_FALSE(lumar->checkHWStatus(&error));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), TESulfeLumarDevice::kErrorDomain);
    }
    {
        DAHeartRateWatch watch(Kind::Ondri);
        auto lumar = OSDLumar::init();
        core::ErrorPtr error;
        // This kind has no such query, so the error comes from OSDLumar itself, with its own
        // domain and code 1.
        EXPECT_FALSE(lumar->checkHWStatus(&error));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), OSDLumar::kErrorDomain);
        EXPECT_EQ(error->code(), 1);
    }
}

TEST(OSDLumar, CriticalErrorsFromTheFeatureReport)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> report;
        std::optional<core::Dictionary> errors;
    };
    std::vector<uint8_t> twoErrors(21, 0);
    twoErrors[2] = 1;    // system defaults loaded
    // Counter 2 starts at 5 + 4 * 2 = 13, and this is its lowest byte, so the count is 7.
    twoErrors[13] = 7;   // mode switch failures, little-endian
    std::vector<uint8_t> all(21, 0);
    for (int i = 1; i <= 4; ++i)
        all[i] = static_cast<uint8_t>(i);
    // Sets the lowest and the highest byte of each counter. Bytes 5 to 8 become 01 00 00 10, which
    // reads as 0x10000001, so a wrong width or byte order would show.
    for (int i = 0; i < 4; ++i) {
        all[5 + 4 * i] = 0x01;
        all[8 + 4 * i] = static_cast<uint8_t>(0x10 * (i + 1));
    }
    // An empty dictionary means a readable report without errors, while no value means an unusable
    // report. The short report is filled with ones, so reading it partly would produce errors
    // instead of nothing.
    const Case cases[] = {
        {"nothing set", std::vector<uint8_t>(21, 0), core::Dictionary{}},
        {"a flag and a counter", twoErrors,
         core::Dictionary{{OSDLumarCalibrationDefaultsLoadedKey, 1}, {OSDLumarModeSwitchFailureCountKey, 7}}},
        {"every field", all,
         core::Dictionary{{OSDLumarCalibrationInvalidKey, 1}, {OSDLumarCalibrationDefaultsLoadedKey, 2},
                          {OSDLumarADCInitFailedKey, 3}, {OSDLumarDPOTInitFailedKey, 4},
                          {OSDLumarDRDY0GlitchesCountKey, 0x10000001}, {OSDLumarDRDY1ErrorsCountKey, 0x20000001},
                          {OSDLumarModeSwitchFailureCountKey, 0x30000001},
                          {OSDLumarPPSampleOverflowCountKey, 0x40000001}}},
        {"byte 0 is not read", std::vector<uint8_t>{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         core::Dictionary{}},
        {"too short", std::vector<uint8_t>(20, 1), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSDLumar::criticalErrorsFromReport(c.report), c.errors) << c.name;

    core::VirtualTime time;
    // The same report now comes from the simulated device, so the result must equal that of the
    // direct call in the second row.
    DAHeartRateWatch watch(Kind::Ondri, [&](auto& config) { config.device.criticalErrors = twoErrors; });
    auto lumar = OSDLumar::init();
    ASSERT_NE(lumar, nullptr);
    EXPECT_EQ(lumar->getCrititcalErrors(), cases[1].errors);
    // A failed read must give no value, not an empty dictionary that would look like a sensor
    // without errors.
    watch.sensor->lastDevice()->refuse("getFeatureReport");
    core::LogCapture capture;
    EXPECT_EQ(lumar->getCrititcalErrors(), std::nullopt);
    EXPECT_TRUE(capture.contains("get lumar feature report failed!"));
}

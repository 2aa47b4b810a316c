/*
 * Tests OSDKiro against a simulated crown that carries an Ondri sensor, a Quell sensor or none.
 * Each test installs a crown, creates the access object over it, then drives it through its public
 * calls while setting modes or refusals directly on the device underneath. Results are checked in
 * three places: return values, the state left in the device, and the captured log. The streaming
 * tests also send packets, advance the virtual time and drain the operation queues before they
 * look at what the handlers received.
 */
#include <Core/Log.h>
#include <Core/VirtualClock.h>
#include <Sensors/SimulatedCrown.h>
#include <Sensors/TKOndriDevice.h>
#include <Sensors/TKPacketWriter.h>
#include <Sensors/TKQuellDevice.h>
#include <Testery/Common/OSDKiro.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using sensors::SimulatedCrown;

namespace {

// The watch's crown with a sensor of one kind, and the access object over it.
struct KiroFixture : ::testing::Test {
    core::VirtualTime time;
    core::LogCapture logs;

    // init() takes no argument and works on the shared crown, so the crown must be installed
    // first. The result is null when the kind is None.
    std::shared_ptr<OSDKiro> make(SimulatedCrown::OpticalSensor kind)
    {
        SimulatedCrown::setShared(SimulatedCrown::create(360, kind));
        return OSDKiro::init();
    }
    // Removes the shared crown so that the next test does not start with this one's sensor.
    void TearDown() override { SimulatedCrown::setShared({}); }
};

}

TEST_F(KiroFixture, ThereIsNoAccessWithoutASensor)
{
    EXPECT_EQ(make(SimulatedCrown::OpticalSensor::None), nullptr);
    EXPECT_TRUE(make(SimulatedCrown::OpticalSensor::Ondri)->kiroAvailable());
}

TEST_F(KiroFixture, ModesZeroToFourteenOnBothKinds)
{
    // What each mode sets: the device mode (and for Quell the rate), or -1 when it cannot be set.
    struct Case {
        uint32_t mode;
        int ondri;
        // A rate of -1 beside a valid mode means that the rate must be left alone, as for modes 0,
        // 12 and 13.
        int quellMode, quellRate;
    };
    // On Quell, several modes share one setting: modes 2 and 7 both give device mode 1 with rate
    // 1. Ondri has no setting for 2, 7, 12, 13 and 14.
    const Case cases[] = {
        {0, 0, 0, -1},  {1, 1, 1, 0},   {2, -1, 1, 1},  {3, 4, 1, 2},   {4, 5, 1, 3},
        {5, 6, 1, 4},   {6, 7, 1, 5},   {7, -1, 1, 1},  {8, 8, 1, 2},   {9, 9, 1, 3},
        {10, 10, 1, 4}, {11, 11, 1, 5}, {12, -1, 2, -1}, {13, -1, 3, -1}, {14, -1, -1, -1},
    };
    // Both objects stay in use with their own devices, although the second make() replaces the
    // shared crown.
    auto ondri = make(SimulatedCrown::OpticalSensor::Ondri);
    auto ondriDevice = ondri->kiroDevice();
    auto quell = make(SimulatedCrown::OpticalSensor::Quell);
    auto quellDevice = std::dynamic_pointer_cast<TKQuellDevice>(quell->kiroDevice());
    for (const auto& c : cases) {
        // 99 is not a value in the table, so reading it back proves that a refused mode wrote
        // nothing.
        ondriDevice->setDeviceOperatingMode(99, nullptr);
        // Without this, messages from an earlier mode could satisfy the log checks: "mode: 1" is
        // also found within "mode: 14".
        logs.clear();
        EXPECT_EQ(ondri->setOperatingMode(c.mode), c.ondri >= 0) << "Ondri " << c.mode;
        uint8_t mode = 0, rate = 0;
        ondriDevice->getDeviceOperatingMode(&mode, nullptr);
        EXPECT_EQ(mode, c.ondri >= 0 ? c.ondri : 99) << "Ondri " << c.mode;
        EXPECT_TRUE(logs.contains("Setting Kiro operating mode: " + std::to_string(c.mode)));
        EXPECT_EQ(logs.contains("Could not set Kiro operating mode: " + std::to_string(c.mode)), c.ondri < 0);

        quellDevice->setDeviceOperatingMode(99, nullptr);
        quellDevice->setAlgsRate(99, nullptr);
        EXPECT_EQ(quell->setOperatingMode(c.mode), c.quellMode >= 0) << "Quell " << c.mode;
        quellDevice->getDeviceOperatingMode(&mode, nullptr);
        quellDevice->getAlgsRate(&rate, nullptr);
        EXPECT_EQ(mode, c.quellMode >= 0 ? c.quellMode : 99) << "Quell " << c.mode;
        EXPECT_EQ(rate, c.quellRate >= 0 ? c.quellRate : 99) << "Quell " << c.mode;
    }
}

TEST_F(KiroFixture, ModesReadBackFromTheDeviceModeAlone)
{
    // Indexed by device mode: device mode 4 reads as mode 3, device mode 2 as mode 12, and 12 has
    // no reading. On Quell, modes 1 to 11 all set device mode 1, so each of them reads back as 1.
    const int expected[13] = {0, 1, 12, 13, 3, 4, 5, 6, 8, 9, 10, 11, -1};
    for (auto kind : {SimulatedCrown::OpticalSensor::Ondri, SimulatedCrown::OpticalSensor::Quell}) {
        auto kiro = make(kind);
        if (auto quell = std::dynamic_pointer_cast<TKQuellDevice>(kiro->kiroDevice()))
            quell->setAlgsRate(4, nullptr);   // the rate never changes the reading
        for (uint8_t device = 0; device <= 12; ++device) {
            kiro->kiroDevice()->setDeviceOperatingMode(device, nullptr);
            logs.clear();
            auto mode = kiro->readOperatingMode();
            if (expected[device] < 0) {
                EXPECT_FALSE(mode) << unsigned(device);
                // operatingMode() reports a failed reading as 0, which is also a real mode; only
                // the optional from readOperatingMode() tells them apart.
                EXPECT_EQ(kiro->operatingMode(), 0u);
                EXPECT_TRUE(logs.contains("Could not get Kiro operating mode"));
            } else {
                EXPECT_EQ(mode, static_cast<uint32_t>(expected[device])) << unsigned(device);
            }
        }
        kiro->kiroDevice()->refuse(TKDevice::Operation::GetOperatingMode);
        EXPECT_FALSE(kiro->readOperatingMode()) << "a refusal is told apart from mode 0";
    }
}

TEST_F(KiroFixture, TheAlgorithmRateGivesTheModeOnQuellOnly)
{
    auto quell = make(SimulatedCrown::OpticalSensor::Quell);
    auto device = std::dynamic_pointer_cast<TKQuellDevice>(quell->kiroDevice());
    uint32_t mode = 0;
    // Modes 6 and 11 both set rate 5 on Quell, and the conversion answers with the lower one.
    device->setAlgsRate(5, nullptr);
    EXPECT_TRUE(quell->_convertQuellDeviceAlgsRateToOSDKiroMode(&mode));
    EXPECT_EQ(mode, 6u);
    // A rate without a mode fails silently, while a refused read, tested next, is logged. The log
    // is cleared so that the emptiness check sees this call alone.
    device->setAlgsRate(6, nullptr);
    logs.clear();
    EXPECT_FALSE(quell->_convertQuellDeviceAlgsRateToOSDKiroMode(&mode));
    EXPECT_TRUE(logs.texts().empty());
    device->refuse(TKDevice::Operation::GetAlgsRate);
    EXPECT_FALSE(quell->_convertQuellDeviceAlgsRateToOSDKiroMode(&mode));
    EXPECT_TRUE(logs.contains("Unable to get algorithm rate."));
    auto ondri = make(SimulatedCrown::OpticalSensor::Ondri);
    EXPECT_FALSE(ondri->_convertQuellDeviceAlgsRateToOSDKiroMode(&mode));
    EXPECT_TRUE(logs.contains("This method is only intended for TKQuellDevice."));
}

TEST_F(KiroFixture, StreamStartsSwitchTheStreamOnWhereTheKindNeedsIt)
{
    auto quell = make(SimulatedCrown::OpticalSensor::Quell);
    auto device = std::dynamic_pointer_cast<TKQuellDevice>(quell->kiroDevice());
    auto queue = core::OperationQueue::create("test.kiro");
    // The refusal is set before the start, so switching the stream on fails and no callback may
    // stay registered.
    device->refuse(TKDevice::Operation::EnableImageDataMode);
    EXPECT_FALSE(quell->startKiroImageUpdatesToQueue(queue, [](auto, auto) {}));
    EXPECT_TRUE(logs.contains("Error while starting Kiro image updates to queue."));
    EXPECT_FALSE(quell->imageCallbackRegistered());
    EXPECT_TRUE(quell->startKiroAlgsUpdatesToQueue(queue, [](auto, auto) {})) << "Quell algorithms need no call";

    auto ondri = make(SimulatedCrown::OpticalSensor::Ondri);
    // With the algorithm report refused, images must still start, which shows that the Ondri image
    // start does not depend on it.
    ondri->kiroDevice()->refuse(TKDevice::Operation::EnableAlgsReportAlways);
    EXPECT_TRUE(ondri->startKiroImageUpdatesToQueue(queue, [](auto, auto) {})) << "Ondri images need no call";
    EXPECT_FALSE(ondri->startKiroAlgsUpdatesToQueue(queue, [](auto, auto) {}));
    EXPECT_TRUE(logs.contains("Error while starting Kiro algorithm updates to queue."));
    ondri->kiroDevice()->refuse(TKDevice::Operation::EnableAlgsDebugMode);
    EXPECT_FALSE(ondri->startKiroDebugUpdatesToQueue(queue, [](auto, auto) {}));
    EXPECT_TRUE(logs.contains("Error while starting Kiro debug updates to queue."));
}

TEST_F(KiroFixture, EveryHandlerGetsTheSameRecordUntilTheStop)
{
    auto ondri = make(SimulatedCrown::OpticalSensor::Ondri);
    // The handlers run on two queues, so the mutex guards the vectors while they are being filled.
    std::mutex mutex;
    std::vector<std::shared_ptr<OSDKiroImageData>> first, second;
    auto q1 = core::OperationQueue::create("one"), q2 = core::OperationQueue::create("two");
    ASSERT_TRUE(ondri->startKiroImageUpdatesToQueue(q1, [&](const auto& r, const auto& e) {
        EXPECT_EQ(e, nullptr);
        std::lock_guard lock(mutex);
        first.push_back(r);
    }));
    ASSERT_TRUE(ondri->startKiroImageUpdatesToQueue(q2, [&](const auto& r, const auto&) {
        std::lock_guard lock(mutex);
        second.push_back(r);
    }));
    SimulatedCrown::shared()->sendPackets(5);
    time.advance(0.01);
    // The sizes below are read without the lock, so both queues must be drained first.
    q1->waitUntilAllOperationsAreFinished();
    q2->waitUntilAllOperationsAreFinished();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Compares pointers: both handlers hold the very same record, not equal copies.
    EXPECT_EQ(first[0], second[0]);

    // Packets too short for their layout are dropped.
    ondri->ondriKiroImagePacket(std::vector<uint8_t>(20, 0), std::vector<uint8_t>(12, 0));
    // The short packet above came in while the handlers were still registered. The final count of
    // 1 therefore covers two things: that packet gave no record, and nothing arrived after the
    // stop.
    ondri->stopKiroImageUpdates();
    EXPECT_FALSE(ondri->imageCallbackRegistered());
    SimulatedCrown::shared()->sendPackets(5);
    time.advance(0.01);
    q1->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(first.size(), 1u);
}

TEST_F(KiroFixture, AStopTheSensorRefusesStillDropsTheHandlers)
{
    auto quell = make(SimulatedCrown::OpticalSensor::Quell);
    auto device = std::dynamic_pointer_cast<TKQuellDevice>(quell->kiroDevice());
    // Atomic because the handler counts on the queue while the test thread reads.
    std::atomic<int> received{0};
    auto queue = core::OperationQueue::create("test.kiro");
    ASSERT_TRUE(quell->startKiroImageUpdatesToQueue(queue, [&](auto, auto) { ++received; }));
    // Set only after the start, which needs this same operation to succeed on Quell.
    device->refuse(TKDevice::Operation::EnableImageDataMode);
    quell->stopKiroImageUpdates();
    EXPECT_TRUE(logs.contains("Error while stopping Kiro image updates."));
    EXPECT_FALSE(quell->imageCallbackRegistered());
    EXPECT_TRUE(device->isImageDataModeEnabled()) << "the sensor goes on sending";
    // The sensor is still sending at this point, so a count of 0 shows that the handlers were
    // dropped and not that the stream went quiet.
    SimulatedCrown::shared()->sendPackets(3);
    time.advance(0.01);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(received.load(), 0) << "after the stop returned, nothing more is queued";
}

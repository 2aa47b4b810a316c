/*
 * Checks the simulated crown from its profile part to what its clients receive: scroll events at a
 * HID client, packets at an optical sensor delegate, and the step count on the HID service. Tests
 * that play movements hold a core::VirtualTime and advance it by hand, so queued steps come due
 * without real waiting. Tests that put their own crown or event system in the shared slots empty
 * those slots at the end, because the slots outlive the test.
 */
#include <Core/DeviceProfile.h>
#include <Core/VirtualClock.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/HIDEventSystemClient.h>
#include <Sensors/SimulatedCrown.h>
#include <Sensors/TKManager.h>
#include <Sensors/TKOndriDevice.h>
#include <Sensors/TKQuellDevice.h>
#include <System/WearerDispatch.h>
#include <gtest/gtest.h>

#include <atomic>

#include <mutex>
#include <cmath>
#include <numeric>

using sensors::SimulatedCrown;

namespace {

std::shared_ptr<SimulatedCrown> load(const std::string& json, core::ErrorPtr* error)
{
    core::ErrorPtr parse;
    auto profile = core::DeviceProfile::fromJson(json, "watch.json", &parse);
    EXPECT_NE(profile, nullptr);
    return SimulatedCrown::fromProfile(*profile, error);
}


}

TEST(SimulatedCrown, ATurnReachesAWatchingClientAsScrollEvents)
{
    core::VirtualTime time;
    auto system = hw::HIDEventSystem::create();
    system->addService(hw::HIDService::create({{"PrimaryUsagePage", 0xFF0B}, {"PrimaryUsage", 1}}, 77));
    // turn sends its events through the shared event system, so the client's system has to be the
    // shared one before the turn starts.
    hw::HIDEventSystem::setShared(system);
    auto client = hw::HIDEventSystemClient::create(system, hw::HIDClientType::Monitor);
    client->setMatching({{"PrimaryUsagePage", 0xFF0B}, {"PrimaryUsage", 1}});
    std::mutex mutex;
    std::vector<double> steps;
    client->registerEventCallback(
        [&](void*, void*, const std::shared_ptr<hw::HIDService>&, const std::shared_ptr<const hw::HIDEvent>& e) {
            std::lock_guard lock(mutex);
            // Field 1 of a scroll event (type 6) is Y, where the crown puts its steps.
            if (e->type() == hw::kHIDEventTypeScroll)
                steps.push_back(e->floatValue(hw::hidEventField(6, 1)));
            return false;
        },
        nullptr, nullptr);
    client->scheduleWithDispatchQueue(core::DispatchQueue::create("test.crown"));

    auto crown = SimulatedCrown::create(120, SimulatedCrown::OpticalSensor::None);
    // At 120 steps per turn, 90 degrees are 120 * 90 / 360 = 30 steps; the negative angle makes
    // them count down, hence the sum of -30 below.
    crown->turn(-90, 0.1);
    time.advance(0.05);
    // Halfway through the turn some events must have come, but not all of them. This catches a
    // turn that is played in one go or only at its end.
    size_t early = steps.size();
    time.advance(0.1);
    EXPECT_GT(early, 0u);
    EXPECT_LT(early, steps.size());
    EXPECT_DOUBLE_EQ(std::accumulate(steps.begin(), steps.end(), 0.0), -30);
    hw::HIDEventSystem::setShared({});
}

TEST(SimulatedCrown, TheProfileChoosesTheOpticalSensor)
{
    struct Case {
        const char* json;
        int64_t steps;
        SimulatedCrown::OpticalSensor kind;
        bool fails;
    };
    // The failing cases expect an error together with the default crown, so a bad profile still
    // yields a crown. The "heartRate" case shows that a sibling part is accepted, the "wheel" case
    // that an unknown one is not.
    const Case cases[] = {
        {R"({"sensors": {"crown": {"stepsPerTurn": 100, "opticalSensor": "Ondri"}}})", 100,
         SimulatedCrown::OpticalSensor::Ondri, false},
        {R"({"sensors": {"crown": {"opticalSensor": "Quell"}, "heartRate": {}}})", 360,
         SimulatedCrown::OpticalSensor::Quell, false},
        {R"({"sensors": {"crown": {"opticalSensor": "none"}}})", 360, SimulatedCrown::OpticalSensor::None, false},
        {R"({})", 360, SimulatedCrown::OpticalSensor::None, false},
        {R"({"sensors": {"crown": {"opticalSensor": "Laser"}}})", 360, SimulatedCrown::OpticalSensor::None, true},
        {R"({"sensors": {"crown": {"stepsPerTurn": 0}}})", 360, SimulatedCrown::OpticalSensor::None, true},
        {R"({"sensors": {"crown": {"refuses": ["fly"]}}})", 360, SimulatedCrown::OpticalSensor::None, true},
        {R"({"sensors": {"wheel": {}}})", 360, SimulatedCrown::OpticalSensor::None, true},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto crown = load(c.json, &error);
        EXPECT_EQ(error != nullptr, c.fails) << c.json;
        EXPECT_EQ(crown->stepsPerTurn(), c.steps) << c.json;
        EXPECT_EQ(crown->opticalSensorKind(), c.kind) << c.json;
        EXPECT_EQ(crown->opticalSensor() != nullptr, c.kind != SimulatedCrown::OpticalSensor::None) << c.json;
    }
    core::ErrorPtr error;
    // A refused operation has to reach the sensor itself, so the test calls it and expects false.
    auto refusing = load(R"({"sensors": {"crown": {"opticalSensor": "Quell", "refuses": ["enableImageDataMode"]}}})",
                         &error);
    auto quell = std::dynamic_pointer_cast<TKQuellDevice>(refusing->opticalSensor());
    ASSERT_NE(quell, nullptr);
    EXPECT_FALSE(quell->enableImageDataMode(true, nullptr));

    // The manager's default device must be the very sensor object of the shared crown, not an
    // equal one.
    SimulatedCrown::setShared(refusing);
    EXPECT_EQ(TKManager::defaultDevice(), refusing->opticalSensor());
    SimulatedCrown::setShared({});
}

TEST(SimulatedCrown, PacketsFollowTheSensorKind)
{
    core::VirtualTime time;
    struct Delegate : TKOndriDeviceDelegate {
        std::mutex mutex;
        std::vector<size_t> lengths;
        void ondriKiroImagePacket(std::span<const uint8_t> p, std::span<const uint8_t> h) override
        {
            std::lock_guard lock(mutex);
            lengths.push_back(p.size());
            lengths.push_back(h.size());
        }
        void ondriKiroAlgorithmPacket(std::span<const uint8_t> p, std::span<const uint8_t>) override
        {
            std::lock_guard lock(mutex);
            lengths.push_back(p.size());
        }
    };
    auto crown = SimulatedCrown::create(360, SimulatedCrown::OpticalSensor::Ondri);
    auto ondri = std::dynamic_pointer_cast<TKOndriDevice>(crown->opticalSensor());
    auto delegate = std::make_shared<Delegate>();
    ondri->setDeviceDelegate(delegate);
    ondri->enableAlgsReportAlways(true, nullptr);
    crown->sendPackets(12);
    time.advance(0.01);
    // One image packet of 136 bytes with its 12-byte header, then an algorithm packet of 16 bytes.
    // The delegate does not record the algorithm packet's header, and it has no override for debug
    // packets.
    EXPECT_EQ(delegate->lengths, (std::vector<size_t>{136, 12, 16}));
}

TEST(SimulatedCrown, TheWearersOpticalTurnSendsPacketsAndTheServiceCountsLikeTheCrown)
{
    core::VirtualTime time;
    auto system = hw::HIDEventSystem::create();
    auto service = hw::HIDService::create({{"PrimaryUsagePage", 0xFF0B}, {"PrimaryUsage", 1}}, 77);
    system->addService(service);
    hw::HIDEventSystem::setShared(system);
    // Setting the crown alone does not write StepsPerTurn; the shared() call on the next line
    // does.
    SimulatedCrown::setShared(SimulatedCrown::create(120, SimulatedCrown::OpticalSensor::Ondri));
    auto crown = SimulatedCrown::shared();
    EXPECT_EQ(service->property("StepsPerTurn"), core::Value(int64_t{120}));

    struct Delegate : TKOndriDeviceDelegate {
        std::atomic<int> images{0};
        void ondriKiroImagePacket(std::span<const uint8_t>, std::span<const uint8_t>) override { ++images; }
    };
    auto delegate = std::make_shared<Delegate>();
    std::dynamic_pointer_cast<TKOndriDevice>(crown->opticalSensor())->setDeviceDelegate(delegate);
    // 36 degrees at 120 steps per turn are 12 steps, and at 360 degrees per second they take 0.1
    // seconds. The test expects six scroll events from that, with one image for each.
    sys::WearerDispatch::shared()->dispatch({"crown", {{"degrees", 36}, {"speed", 360}, {"optical", true}}});
    sys::WearerDispatch::shared()->dispatch({"crown", {{"degrees", 36}}});   // without packets
    time.advance(0.5);
    EXPECT_EQ(delegate->images.load(), 6) << "one per scroll event of the optical turn";
    SimulatedCrown::setShared({});
    hw::HIDEventSystem::setShared({});
}

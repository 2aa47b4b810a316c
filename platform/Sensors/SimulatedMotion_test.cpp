/*
 * Runs the simulated motion on virtual time and checks it at three levels: the pose arithmetic,
 * the readings and HID events, and the wearer steps and profile that feed them. The fixture puts a
 * fresh HID system with one accelerometer and one gyroscope service in the shared slot before a
 * test installs its motion, so the shared motion finds those services. Nothing streams by itself:
 * a test sets a pose or report interval, advances the clock, then looks at what arrived.
 */
#include <Core/DeviceProfile.h>
#include <Core/VirtualClock.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/HIDEventSystemClient.h>
#include <Sensors/MotionManager.h>
#include <Sensors/SimulatedMotion.h>
#include <System/WearerDispatch.h>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>

using sensors::MotionSensor;
using sensors::SimulatedMotion;
using sensors::Vector3;

namespace {

constexpr double kPi = std::numbers::pi;

// The angles a level display reads from the attitude: the turn in the screen's plane and the tilt of the
// screen's normal above the horizontal.
double rotationOf(const sensors::RotationMatrix& m)
{
    // Upright portrait has its up vector at (0, 1, 0), so m13 is 0, m23 is 1 and the angle is 0;
    // with m13 at -1 and m23 at 0 it is pi/2. Lying flat, both are 0 and the angle says nothing.
    return std::atan2(-m.m13, m.m23);
}
double shiftOf(const sensors::RotationMatrix& m)
{
    // Upright, m33 is 0 and acos(0) - pi/2 gives 0; face up, m33 is 1 and acos(-1) - pi/2 gives
    // pi/2.
    return std::acos(-m.m33) - kPi / 2;
}

// A HID client watching one motion service, recording the events' values.
struct Watcher {
    std::shared_ptr<hw::HIDEventSystemClient> client;
    // Events are recorded on the client's dispatch queue while the test thread counts them, so
    // both sides take this lock.
    std::mutex mutex;
    std::vector<std::vector<double>> values;
    std::vector<uint32_t> types;

    Watcher(const std::shared_ptr<hw::HIDEventSystem>& system, int usage)
    {
        client = hw::HIDEventSystemClient::create(system, hw::HIDClientType::Monitor);
        client->setMatching({{"PrimaryUsagePage", 0xFF00}, {"PrimaryUsage", usage}});
        // The callback holds a bare pointer to this watcher, so the watcher has to outlive the
        // client's deliveries.
        client->registerEventCallback(
            [this](void*, void*, const std::shared_ptr<hw::HIDService>&, const std::shared_ptr<const hw::HIDEvent>& e) {
                std::lock_guard lock(mutex);
                values.push_back(e->values());
                types.push_back(e->type());
                return false;
            },
            this, nullptr);
        // Scheduling comes last, when the matching and the callback are already in place for the
        // first event.
        client->scheduleWithDispatchQueue(core::DispatchQueue::create("test.motion"));
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return values.size();
    }
};

struct MotionFixture : ::testing::Test {
    // Declared first, so virtual time is in force before the system and services are built and is
    // destroyed after them.
    core::VirtualTime time;
    std::shared_ptr<hw::HIDEventSystem> system = hw::HIDEventSystem::create();
    std::shared_ptr<hw::HIDService> accelerometer =
        hw::HIDService::create({{"PrimaryUsagePage", 0xFF00}, {"PrimaryUsage", 3}}, 20);
    std::shared_ptr<hw::HIDService> gyroscope =
        hw::HIDService::create({{"PrimaryUsagePage", 0xFF00}, {"PrimaryUsage", 9}}, 21);

    void SetUp() override
    {
        system->addService(accelerometer);
        system->addService(gyroscope);
        hw::HIDEventSystem::setShared(system);
    }
    void TearDown() override
    {
        // Both shared slots are emptied so that the next test does not inherit this one's motion
        // or services; the motion goes before the system it streams to.
        SimulatedMotion::setShared({});
        hw::HIDEventSystem::setShared({});
    }
    std::shared_ptr<SimulatedMotion> install(SimulatedMotion::Configuration c = {})
    {
        auto motion = SimulatedMotion::create(c);
        SimulatedMotion::setShared(motion);
        // Returns what shared() hands out, so the tests act on the process-wide motion.
        return SimulatedMotion::shared();
    }
};

}

TEST_F(MotionFixture, PosesGiveTheAttitudeALevelReadsThemBy)
{
    struct Case {
        const char* pose;
        double rotation, shift;
    };
    const Case cases[] = {
        {"portrait", 0, 0},          {"portraitUpsideDown", kPi, 0}, {"landscapeLeft", kPi / 2, 0},
        {"landscapeRight", -kPi / 2, 0}, {"faceUp", 0, kPi / 2},    {"faceDown", 0, -kPi / 2},
    };
    auto motion = install();
    for (const auto& c : cases) {
        // With no duration the pose holds at once, so it can be read without advancing the clock.
        motion->setGravity(*SimulatedMotion::gravityForPose(c.pose));
        auto m = motion->deviceMotionAt(time.monotonic(), 0).attitude;
        EXPECT_NEAR(m.m13, -motion->gravityAt(time.monotonic()).x, 1e-12) << c.pose;
        EXPECT_NEAR(m.m33, -motion->gravityAt(time.monotonic()).z, 1e-12) << c.pose;
        // Magnitudes are compared because the sign is not fixed in every pose: upside down, atan2
        // gives pi or -pi depending on the sign of a zero.
        EXPECT_NEAR(std::fabs(shiftOf(m)), std::fabs(c.shift), 1e-9) << c.pose;
        // The flat poses are left out, since their in-plane angle is undefined.
        if (c.shift == 0) {
            EXPECT_NEAR(std::fabs(rotationOf(m)), std::fabs(c.rotation), 1e-9) << c.pose;
        }
        // The matrix is a rotation: orthonormal columns.
        EXPECT_NEAR(m.m11 * m.m13 + m.m21 * m.m23 + m.m31 * m.m33, 0, 1e-12) << c.pose;
        EXPECT_NEAR(m.m12 * m.m12 + m.m22 * m.m22 + m.m32 * m.m32, 1, 1e-12) << c.pose;
    }
    EXPECT_FALSE(SimulatedMotion::gravityForPose("sideways"));
    EXPECT_EQ(SimulatedMotion::gravityForPitchRoll(0, 0), (Vector3{0, 0, -1}));
    // The cosine of 90 degrees in radians is not exactly 0, hence a tolerance here and an exact
    // comparison for zero angles.
    EXPECT_NEAR(SimulatedMotion::gravityForPitchRoll(90, 0).y, -1, 1e-12);
    EXPECT_NEAR(SimulatedMotion::gravityForPitchRoll(0, 90).x, 1, 1e-12);
}

TEST_F(MotionFixture, APoseChangeTurnsTheWatchAtAnEvenRate)
{
    auto motion = install();
    motion->setGravity({0, 0, -1}, 2);   // portrait to face up in two seconds
    time.advance(1);
    Vector3 halfway = motion->gravityAt(time.monotonic());
    EXPECT_NEAR(halfway.y, -std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(halfway.z, -std::sqrt(0.5), 1e-9);
    // A quarter turn over two seconds is pi/2 / 2 = pi/4 rad/s, and after one second the watch is
    // at 45 degrees, with both components at -sqrt(0.5).
    EXPECT_NEAR(motion->rotationRateAt(time.monotonic()).length(), kPi / 4, 1e-9);
    // This reaches 2.5 s, past the end of the turn: the target pose must then hold exactly and the
    // rate drop to zero.
    time.advance(1.5);
    EXPECT_EQ(motion->gravityAt(time.monotonic()), (Vector3{0, 0, -1}));
    EXPECT_EQ(motion->rotationRateAt(time.monotonic()).length(), 0);
}

TEST_F(MotionFixture, DeviceMotionIsAbsentUntilTheFirstUpdate)
{
    install();
    auto manager = sensors::MotionManager::create();
    EXPECT_FALSE(manager->deviceMotion());
    manager->setDeviceMotionUpdateInterval(0.01);
    manager->startDeviceMotionUpdatesUsingReferenceFrame(sensors::AttitudeReferenceFrame::XArbitraryZVertical);
    EXPECT_FALSE(manager->deviceMotion());
    // The first update is due one interval, 10 ms, after the start: there is none at 5 ms and one
    // at 11 ms.
    time.advance(0.005);
    EXPECT_FALSE(manager->deviceMotion());
    time.advance(0.006);
    auto motion = manager->deviceMotion();
    ASSERT_TRUE(motion);
    EXPECT_NEAR(motion->attitude.m23, 1, 1e-12);   // upright: up is the screen's +y
    manager->stopDeviceMotionUpdates();
    EXPECT_FALSE(manager->deviceMotion());

    SimulatedMotion::Configuration missing;
    missing.available = false;
    // The manager made earlier stays in use, so it has to follow the replaced shared motion.
    install(missing);
    manager->startDeviceMotionUpdatesUsingReferenceFrame(sensors::AttitudeReferenceFrame::XArbitraryZVertical);
    time.advance(1);
    EXPECT_FALSE(manager->isDeviceMotionAvailable());
    EXPECT_FALSE(manager->deviceMotion());
}

TEST_F(MotionFixture, ServicesStreamAtTheirReportIntervalWhileWatched)
{
    SimulatedMotion::Configuration c;
    c.accelerometerBias = {0.01, 0, 0};
    install(c);
    Watcher watcher(system, 3);
    time.advance(1);
    EXPECT_EQ(watcher.count(), 0u) << "no stream before the report interval is set";

    ASSERT_TRUE(accelerometer->setProperty("ReportInterval", int64_t{10000}));   // 100 Hz
    // 10000 microseconds is one event per 10 ms, 100 in a second; the extra 0.1 ms keeps the event
    // due at exactly 1 s inside the window.
    time.advance(1.0001);
    EXPECT_EQ(watcher.count(), 100u);
    EXPECT_EQ(watcher.types.front(), hw::kHIDEventTypeAccelerometer);
    EXPECT_DOUBLE_EQ(watcher.values.front()[0], 0.01);
    EXPECT_DOUBLE_EQ(watcher.values.front()[1], -1);

    // An interval of 1 microsecond is raised to 1 ms, so 0.1 s adds about 100 events to the first
    // 100. The change also has to replace the running stream, not add a second one.
    ASSERT_TRUE(accelerometer->setProperty("ReportInterval", int64_t{1}));   // held to 1 kHz
    time.advance(0.1);
    EXPECT_NEAR(static_cast<double>(watcher.count()), 200, 1);

    watcher.client->unscheduleFromDispatchQueue();
    size_t stopped = watcher.count();
    time.advance(1);
    EXPECT_EQ(watcher.count(), stopped) << "an unwatched sensor stops";
}

TEST_F(MotionFixture, GivenValuesAndOffsetsReachTheEvents)
{
    auto motion = install();
    Watcher watcher(system, 9);
    double t0 = time.monotonic();
    motion->setOffset(MotionSensor::Gyroscope, {0, 0.5, 0});
    motion->setStream(MotionSensor::Gyroscope, {{t0 + 0.15, {1, 2, 3}}, {t0 + 0.25, {std::nan(""), 0, 0}}});
    gyroscope->setProperty("ReportInterval", int64_t{100000});
    // At 0.1 s per event, readings fall at 0.1, 0.2, 0.3 and 0.4 s. The first precedes the given
    // value at 0.15 s, the second takes it, and the last two take the one from 0.25 s.
    time.advance(0.40001);
    ASSERT_EQ(watcher.count(), 4u);
    EXPECT_EQ(watcher.values[0], (std::vector<double>{0, 0.5, 0})) << "the pose with the offset";
    // Given values go out as they are: y is 2, not 2.5, although the offset is still set.
    EXPECT_EQ(watcher.values[1], (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(std::isnan(watcher.values[2][0]));
    EXPECT_TRUE(std::isnan(watcher.values[3][0])) << "the last given value holds";
    EXPECT_EQ(watcher.types[2], hw::kHIDEventTypeGyro);
}

TEST_F(MotionFixture, WearerStepsMoveTheWatchAndFeedTheSensors)
{
    auto motion = install();
    auto dispatch = sys::WearerDispatch::shared();
    dispatch->dispatch({"orientation", {{"pitch", 90}, {"roll", 0}}});
    time.advance(0.01);
    EXPECT_NEAR(motion->gravityAt(time.monotonic()).y, -1, 1e-12) << "pitch 90 from face up: upright";
    // A gravity of length 2 gives only a direction and is scaled to 1 g. Two seconds then outlast
    // the one-second turn.
    dispatch->dispatch({"orientation", {{"gravity", core::Array{0, 0, -2}}, {"duration", 1}}});
    time.advance(2);
    EXPECT_EQ(motion->gravityAt(time.monotonic()), (Vector3{0, 0, -1}));
    // The sample time counts from the dispatch, not from the clock's zero: 0.01 s later the
    // face-up pose still answers with x at 0, and after 0.51 s the sample does.
    dispatch->dispatch({"sensor", {{"sensor", "accelerometer"},
                                   {"samples", core::Array{core::Dictionary{{"t", 0.5}, {"values", core::Array{0.4, core::Value::null(), 1}}}}}}});
    time.advance(0.01);
    EXPECT_EQ(motion->nextReading(MotionSensor::Accelerometer, time.monotonic()).x, 0) << "not yet: from 0.5 s on";
    time.advance(0.5);
    Vector3 given = motion->nextReading(MotionSensor::Accelerometer, time.monotonic());
    EXPECT_EQ(given.x, 0.4);
    EXPECT_TRUE(std::isnan(given.y)) << "a null value reads as not a number";
    dispatch->dispatch({"sensor", {{"sensor", "heartRate"}, {"samples", core::Array{}}}});   // not ours
    time.advance(0.01);
}

TEST_F(MotionFixture, NoiseIsBoundedAndRepeatable)
{
    SimulatedMotion::Configuration c;
    c.accelerometerNoise = 0.01;
    c.seed = 42;
    auto a = SimulatedMotion::create(c);
    auto b = SimulatedMotion::create(c);
    bool varies = false;
    for (int i = 0; i < 200; ++i) {
        // The time stays at 0, so any variation comes from the count of readings taken. Two
        // motions with the same seed must therefore agree reading by reading.
        Vector3 va = a->nextReading(MotionSensor::Accelerometer, 0);
        Vector3 vb = b->nextReading(MotionSensor::Accelerometer, 0);
        EXPECT_EQ(va, vb);
        EXPECT_LE(std::fabs(va.x), 0.01);
        // The resting y is -1 g, so adding 1 leaves the noise alone.
        EXPECT_LE(std::fabs(va.y + 1), 0.01);
        varies = varies || va.x != 0;
    }
    EXPECT_TRUE(varies);
}

TEST(SimulatedMotionProfile, ThePartIsCheckedStrictly)
{
    struct Case {
        const char* json;
        bool fails;
    };
    const Case cases[] = {
        {R"({"sensors": {"motion": {"pose": "faceUp", "accelerometerBias": [0, 0, 0.02], "seed": 3}}})", false},
        {R"({"sensors": {"motion": {"pose": [0, 0, -2], "gyroscopeNoise": 0.001}}})", false},
        {R"({"sensors": {"motion": {"pose": "sideways"}}})", true},
        {R"({"sensors": {"motion": {"accelerometerBias": [0, 0]}}})", true},
        {R"({"sensors": {"motion": {"speed": 1}}})", true},
    };
    for (const auto& c : cases) {
        core::ErrorPtr parse, error;
        auto profile = core::DeviceProfile::fromJson(c.json, "watch.json", &parse);
        // Every case is well-formed for the profile parser; the rejections must come from reading
        // the motion part.
        ASSERT_NE(profile, nullptr);
        auto motion = SimulatedMotion::fromProfile(*profile, &error);
        EXPECT_EQ(error != nullptr, c.fails) << c.json;
        // A rejected part still yields a usable motion alongside the error.
        ASSERT_NE(motion, nullptr);
    }
    core::ErrorPtr parse, error;
    auto profile = core::DeviceProfile::fromJson(R"({"sensors": {"motion": {"pose": [0, 0, -2]}}})", "w.json", &parse);
    EXPECT_EQ(SimulatedMotion::fromProfile(*profile, &error)->gravityAt(0), (Vector3{0, 0, -1}));
}

/*
 * Runs the ambient light check in virtual time against a simulated sensor and a display set to
 * 0.4. Each test starts the check, lets the run loop pass the end of the 2 s count, and then looks
 * at the status and the display brightness. Together they cover which readings count, when the
 * brightness comes back, what cancelling leaves running and how played samples displace the
 * regular stream.
 */
#include <Core/Log.h>
#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <Sensors/BrightnessSystemClient.h>
#include <Sensors/SimulatedAmbientLight.h>
#include <System/DisplayState.h>
#include <Testery/Common/testing/DAHIDTestWatch.h>
#include <Testery/Diagnostic-4003/AmbientLightSensorDataController.h>
#include <cmath>
#include <gtest/gtest.h>

using sensors::SimulatedAmbientLight;

namespace {

constexpr double kNaN = NAN;

// The HID services of a test watch with its ambient light sensor streaming as given, and the display at 0.4.
struct LightWatch {
    // The given readings are sent first; when they run out, or with none given, the sensor goes on
    // with the steady reading. The brightness of 0.4 differs from the 1.0 the check sets, so a
    // restore can be seen.
    explicit LightWatch(std::vector<SimulatedAmbientLight::Reading> stream = {})
    {
        sys::DisplayState::shared()->setBrightness(0.4);
        sensor = SimulatedAmbientLight::create({320, 110, 140, 90, 400}, std::move(stream));
        sensor->attach(hid.system());
    }
    // The setting is static and would otherwise carry over from the test that turns it off into
    // later ones.
    ~LightWatch() { BrightnessSystemClient::setFactorReadable(true); }
    double brightness() const { return sys::DisplayState::shared()->brightness(); }
    DAHIDTestWatch hid;
    std::shared_ptr<SimulatedAmbientLight> sensor;
};

}

TEST(AmbientLightData, CountsReadingsWithoutANaNAndRestoresTheBrightnessFactor)
{
    const SimulatedAmbientLight::Reading nan5{kNaN, kNaN, kNaN, kNaN, kNaN};
    // A single NaN among five values is enough to keep a reading out of the count.
    const SimulatedAmbientLight::Reading oneNaN{320, 110, kNaN, 90, 400};
    struct Case {
        const char* name;
        std::vector<SimulatedAmbientLight::Reading> stream;
        int64_t status;
        int32_t count;   // readings every 0.1 s: 20 in the 2 s
    };
    const Case cases[] = {
        {"steady light", {}, 0, 20},
        {"only NaN readings", std::vector<SimulatedAmbientLight::Reading>(40, nan5), 900, 0},
        {"one NaN field in the first five readings", std::vector<SimulatedAmbientLight::Reading>(5, oneNaN), 0, 15},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        LightWatch watch(c.stream);
        core::LogCapture capture;
        auto check = std::make_shared<AmbientLightSensorDataController>();
        check->start();
        EXPECT_DOUBLE_EQ(watch.brightness(), 1.0) << c.name << ": held at 1.0 while counting";
        // Half a second more than the count needs, so the finish has certainly run.
        core::RunLoop::current()->runFor(2.5);
        EXPECT_TRUE(check->isFinished()) << c.name;
        EXPECT_EQ(check->result()->statusCode(), c.status) << c.name;
        // One reading either way is allowed, since one may fall right at the start or end of the
        // count.
        EXPECT_NEAR(check->ALSDataCount(), c.count, 1) << c.name;
        // Checked before the explicit teardown: a check that finishes normally restores the
        // display by itself.
        EXPECT_DOUBLE_EQ(watch.brightness(), 0.4) << c.name << ": the factor is back";
        check->teardown();
        EXPECT_DOUBLE_EQ(watch.brightness(), 0.4) << c.name << ": a second teardown changes nothing";
        EXPECT_TRUE(capture.contains(c.status == 0 ? "Ambient Light Sensor found. (" : "Ambient Light Sensor NOT found. (0)"))
            << c.name;
    }
}

TEST(AmbientLightData, EventsOfAnotherTypeAndAFactorThatCannotBeRead)
{
    core::VirtualTime time;
    // The NaN in the first value keeps the sensor's own stream out of the count, so only the event
    // sent by hand could change the 900.
    LightWatch watch(std::vector<SimulatedAmbientLight::Reading>(40, {kNaN, 0, 0, 0, 0}));
    // Must come before start(), which is when the factor is read.
    BrightnessSystemClient::setFactorReadable(false);
    auto check = std::make_shared<AmbientLightSensorDataController>();
    check->start();
    // Its values are all numbers and it arrives on the ambient light service, so only its type can
    // exclude it.
    watch.hid.send(DAHIDTestWatch::kAmbientLight, hw::kHIDEventTypeAccelerometer, {0, -1, 0});
    core::RunLoop::current()->runFor(2.5);
    EXPECT_EQ(check->result()->statusCode(), 900) << "a type 13 event is not counted";
    EXPECT_DOUBLE_EQ(watch.brightness(), 1.0) << "without a factor read there is nothing to restore";
}

TEST(AmbientLightData, CancelledDuringTheCountKeepsFullBrightnessUntilTheHostTearsDown)
{
    core::VirtualTime time;
    LightWatch watch;
    auto check = std::make_shared<AmbientLightSensorDataController>();
    check->start();
    core::RunLoop::current()->runFor(1.0);
    // Cancelled halfway through the count; the further 1.5 s then carry the clock past its end at
    // 2 s.
    check->vk_cancel();
    core::RunLoop::current()->runFor(1.5);
    EXPECT_TRUE(check->isFinished());
    EXPECT_EQ(check->result()->statusCode(), std::nullopt);
    // Restoring is part of teardown, which a cancelled check leaves to its host.
    EXPECT_DOUBLE_EQ(watch.brightness(), 1.0);
    EXPECT_TRUE(DAHIDEventMonitor::sharedInstance()->currentlyMonitoring()) << "finish left the monitor running";
    // One call both stops the monitor and brings the brightness back to 0.4.
    check->teardown();
    EXPECT_FALSE(DAHIDEventMonitor::sharedInstance()->currentlyMonitoring());
    EXPECT_DOUBLE_EQ(watch.brightness(), 0.4);
}

TEST(AmbientLightData, TheWearersSamplesTakeOverTheStream)
{
    core::VirtualTime time;
    LightWatch watch;
    auto check = std::make_shared<AmbientLightSensorDataController>();
    check->start();
    // The samples last past the 2 s count (to 2.48 s): the regular stream, which takes up again after the last
    // one, must not send a reading at the very moment the count ends.
    std::vector<std::pair<double, SimulatedAmbientLight::Reading>> samples;
    for (int i = 0; i < 32; ++i)
        samples.push_back({0.08 * i, {kNaN, kNaN, kNaN, kNaN, kNaN}});
    // Every sample is NaN, so a single reading from the regular stream during the count would turn
    // the 900 into 0.
    watch.sensor->playSamples(samples);
    core::RunLoop::current()->runFor(2.5);
    EXPECT_EQ(check->result()->statusCode(), 900) << "only NaN samples while the wearer's stream lasts";
    check->teardown();
}

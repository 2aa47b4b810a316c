/*
 * Runs the crown sensor check against simulated crowns and compares its status, duration, log and
 * the operating mode left in the sensor. Packets come from a timer that fires while the check
 * blocks in its run loop, so it has to be scheduled before the check starts. The mode is read
 * before the run and again after it, to show that it was restored or, when it could not be read,
 * left alone.
 */
#include <Core/Log.h>
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <Core/VirtualClock.h>
#include <Sensors/SimulatedCrown.h>
#include <Testery/Common/OSDKiro.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-4001/RotackDataController.h>

using sensors::SimulatedCrown;
using Sensor = SimulatedCrown::OpticalSensor;

namespace {

using Check = DACheckRun<RotackDataController>;

struct CrownWatch {
    explicit CrownWatch(Sensor kind)
    {
        crown = SimulatedCrown::create(360, kind);
        SimulatedCrown::setShared(crown);
    }
    ~CrownWatch() { SimulatedCrown::setShared({}); }
    // Empty both without an optical sensor and when the read is refused. The table test therefore
    // reads the mode before it sets a refusal and lifts the refusal before reading again.
    std::optional<uint32_t> mode() const
    {
        auto kiro = OSDKiro::init();
        return kiro ? kiro->readOperatingMode() : std::nullopt;
    }
    std::shared_ptr<SimulatedCrown> crown;
};

}

TEST(RotackData, OneImagePacketWithinTwoSecondsAndTheModeAsItWas)
{
    struct Case {
        const char* name;
        Sensor sensor;
        bool packets;          // the crown moves half a second into the wait
        bool modeReadable;
        int64_t status;
        double maxSeconds;
        const char* logged;    // null: no line of the check's own
    };
    const Case cases[] = {
        {"Ondri sensor", Sensor::Ondri, true, true, 0, 2.0, "Rotack was found!"},
        {"Quell sensor", Sensor::Quell, true, true, 0, 2.0, "Rotack was found!"},
        {"no packet within the wait", Sensor::Ondri, false, true, 900, 2.0, "Rotack was not found"},
        {"no optical sensor: at once", Sensor::None, true, true, 900, 0.0, nullptr},
        {"mode unreadable: not written back", Sensor::Ondri, true, false, 0, 2.0, "Rotack was found!"},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        CrownWatch watch(c.sensor);
        auto before = watch.mode();
        if (!c.modeReadable && watch.crown->opticalSensor())
            watch.crown->opticalSensor()->refuse(TKDevice::Operation::GetOperatingMode);
        std::shared_ptr<core::Timer> move;
        // Fires inside the check's 2 s wait, because both use the current run loop.
        if (c.packets)
            move = core::RunLoop::current()->performAfter(0.5, [&] { watch.crown->sendPackets(12); });
        core::LogCapture capture;
        double start = time.monotonic();
        auto run = Check::run();
        double seconds = time.monotonic() - start;
        // The callback refers to the local watch. Without a sensor the check returns at once and
        // the timer is still pending, so it must be stopped before the watch goes away.
        if (move)
            move->invalidate();
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_LE(seconds, c.maxSeconds + 1e-6) << c.name;
        if (c.logged) {
            EXPECT_TRUE(capture.contains(c.logged)) << c.name;
        } else {
            EXPECT_FALSE(capture.contains("Rotack was")) << c.name;
        }
        if (watch.crown->opticalSensor()) {
            watch.crown->opticalSensor()->refuse(TKDevice::Operation::GetOperatingMode, false);
            if (c.modeReadable)
                EXPECT_EQ(watch.mode(), before) << c.name << ": the saved mode is back";
            else
                EXPECT_EQ(watch.mode(), RotackDataController::kImageMode) << c.name << ": no mode 0 written";
        }
    }
}

TEST(RotackData, CancelledDuringTheWaitStoresNothingAndRestoresTheMode)
{
    core::VirtualTime time;
    CrownWatch watch(Sensor::Ondri);
    auto before = watch.mode();
    auto check = std::make_shared<RotackDataController>();
    // No packets are sent, so the cancel at 1 s falls into the wait. The check must still finish
    // and restore the mode, but leave the status unset.
    auto cancel = core::RunLoop::current()->performAfter(1.0, [&] { check->vk_cancel(); });
    check->start();
    EXPECT_TRUE(check->isFinished());
    EXPECT_EQ(check->result()->statusCode(), std::nullopt);
    EXPECT_EQ(watch.mode(), before);
}

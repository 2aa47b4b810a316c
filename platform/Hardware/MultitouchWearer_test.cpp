/*
 * Checks the plans of the steps as plain data, then sends one tap the whole way from the wearer
 * dispatch to a device callback. The planning tests need no shared objects, because `plan` works
 * from its arguments. The last test installs a shared controller and displays, opens and starts a
 * device, advances the main run loop by hand and clears the shared state at its end.
 */
#include <Hardware/MTDevice.h>
#include <Hardware/MultitouchWearer.h>

#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <System/FrontWindow.h>
#include <System/SystemReset.h>
#include <System/WearerDispatch.h>
#include <gtest/gtest.h>

using namespace hw;

namespace {
// Unequal width and height make mixed-up axes show in the normalized values.
const ScreenGeometry kScreen{200, 100, 2};
}

TEST(MultitouchWearer, StepsBecomeNormalizedPathUpdatesWithALift)
{
    // 50 of 200 gives x = 0.25, and 25 of 100 from the top gives y = 1 - 0.25 = 0.75.
    auto tap = MultitouchWearer::plan("tap", {{"point", core::Array{50, 25}}, {"hold", 0.2}, {"finger", 3}}, kScreen);
    ASSERT_EQ(tap.size(), 2u);
    EXPECT_EQ(tap[0].touch.state, MTTouch::kStateBegan);
    EXPECT_TRUE(tap[0].touch.isDown());
    EXPECT_FLOAT_EQ(tap[0].touch.x, 0.25f);
    EXPECT_FLOAT_EQ(tap[0].touch.y, 0.75f) << "y counts from the bottom";
    EXPECT_EQ(tap[0].touch.path, 3);
    EXPECT_EQ(tap[1].touch.state, MTTouch::kStateLifted);
    EXPECT_FALSE(tap[1].touch.isDown());
    EXPECT_DOUBLE_EQ(tap[1].at, 0.2);

    // Listed out of time order: once sorted, (0, 0) begins the touch at 0 s and (200, 100) lifts
    // it at 0.3 s.
    core::Dictionary drag{{"path", core::Array{core::Dictionary{{"t", 0.3}, {"x", 200}, {"y", 100}},
                                               core::Dictionary{{"t", 0}, {"x", 0}, {"y", 0}},
                                               core::Dictionary{{"t", 0.1}, {"x", 100}, {"y", 50}}}}};
    auto touch = MultitouchWearer::plan("touch", drag, kScreen);
    ASSERT_EQ(touch.size(), 3u);
    EXPECT_FLOAT_EQ(touch[0].touch.y, 1.0f);
    EXPECT_EQ(touch[1].touch.state, MTTouch::kStateTouching);
    EXPECT_FLOAT_EQ(touch[2].touch.x, 1.0f);
    EXPECT_EQ(touch[2].touch.state, MTTouch::kStateLifted);

    // A point that is not an array of two numbers gives an empty plan, not a touch at (0, 0).
    for (const char* bad : {"tap", "press"})
        EXPECT_TRUE(MultitouchWearer::plan(bad, {{"point", "middle"}}, kScreen).empty()) << bad;
    EXPECT_TRUE(MultitouchWearer::plan("crown", {{"degrees", 90}}, kScreen).empty());
}

TEST(MultitouchWearer, APressRampsItsForceBetweenTheSamplesAndLiftsAtItsEnd)
{
    // No duration is given, so the samples set it. The force rises by 2.0 in 0.4 s, about 0.083
    // for each update of 1/60 s.
    core::Dictionary press{{"point", core::Array{100, 50}},
                           {"force", core::Array{core::Dictionary{{"t", 0}, {"value", 0.1}},
                                                 core::Dictionary{{"t", 0.4}, {"value", 2.1}}}}};
    auto updates = MultitouchWearer::plan("press", press, kScreen);
    ASSERT_GE(updates.size(), 3u);
    EXPECT_FLOAT_EQ(updates.front().touch.force, 0.1f);
    float previous = 0;
    // Stops before the last update, the lift, whose force of 0 would break the rise.
    for (size_t i = 0; i + 1 < updates.size(); ++i) {
        EXPECT_TRUE(updates[i].touch.isDown());
        EXPECT_GE(updates[i].touch.force, previous);
        previous = updates[i].touch.force;
    }
    EXPECT_FLOAT_EQ(previous, 2.1f) << "the last sample is reached before the lift";
    EXPECT_DOUBLE_EQ(updates.back().at, 0.4) << "held until the last force sample";
    EXPECT_EQ(updates.back().touch.state, MTTouch::kStateLifted);

    auto held = MultitouchWearer::plan("press", {{"point", core::Array{0, 0}}, {"duration", 1.0}}, kScreen);
    EXPECT_DOUBLE_EQ(held.back().at, 1.0);
    EXPECT_FLOAT_EQ(held.front().touch.force, 0.0f);
    // With neither a duration nor force samples the default of 0.5 s applies.
    auto plain = MultitouchWearer::plan("press", {{"point", core::Array{0, 0}}}, kScreen);
    EXPECT_DOUBLE_EQ(plain.back().at, 0.5);
}

TEST(MultitouchWearer, AWearerTapReachesTheBuiltInDevicesCallbackOnTheMainRunLoop)
{
    core::VirtualTime time;
    sys::SystemReset::resetForTesting();
    auto controller = MultitouchController::create();
    // The built-in device comes second, so the tap arrives only if the index is taken from
    // `builtInDevice` and not assumed to be 0.
    controller->setDevices({{1200, false}, {0, true}});
    MultitouchController::setShared(controller);
    auto displays = Displays::create();
    displays->setScreen(kScreen);
    Displays::setShared(displays);
    MultitouchController::shared();   // the substitute in use plays the wearer's touches

    // The callback is static and has no object of its own; the recorder travels as the context and
    // is cast back.
    struct Recorder {
        std::vector<MTTouch> touches;
        static void callback(MTDevice&, int32_t, int32_t, const MTTouch& t, const std::shared_ptr<void>& context)
        {
            static_cast<Recorder*>(context.get())->touches.push_back(t);
        }
    };
    auto recorder = std::make_shared<Recorder>();
    auto device = MTDevice::createDefault();
    ASSERT_TRUE(device->isBuiltIn());
    device->registerPathCallback(&Recorder::callback, recorder);
    ASSERT_EQ(device->start(0x20000000), kReturnSuccess);
    // Handles deliver on their run loops, so the source has to be on the main one before `runFor`
    // can bring a touch to the callback.
    device->createRunLoopSource()->addToRunLoop(core::RunLoop::main());

    sys::FrontWindow::shared()->windowDidBecomeKeyAndVisible(1);   // touches go to the process in front
    sys::WearerDispatch::shared()->deliver({"tap", {{"point", core::Array{100, 100}}, {"hold", 0.1}}});
    // The tap begins at 0 s and lifts at 0.1 s, so at 0.05 s one touch has arrived; the second run
    // ends at 0.15 s, past the lift.
    core::RunLoop::main()->runFor(0.05);
    ASSERT_EQ(recorder->touches.size(), 1u);
    // The point lies on the bottom edge: 1 - 100 / 100 = 0.
    EXPECT_FLOAT_EQ(recorder->touches[0].y, 0.0f);
    core::RunLoop::main()->runFor(0.1);
    ASSERT_EQ(recorder->touches.size(), 2u);
    EXPECT_EQ(recorder->touches[1].state, MTTouch::kStateLifted);

    // The shared controller and displays would outlive this test, so they are emptied for the
    // tests that follow.
    device->release();
    MultitouchController::setShared(nullptr);
    Displays::setShared(nullptr);
    sys::SystemReset::resetForTesting();
}

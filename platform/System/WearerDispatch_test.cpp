/*
 * Drives a WearerDispatch over a LocalChannel inside one process, with virtual time in place of
 * real waiting. Each test registers handlers on the main queue, sends steps with dispatch or
 * deliver, and calls time.advance(0) before it reads what the handlers recorded. The returned
 * counts can be checked before that, because they tell where a step went and not what has run.
 */
#include <System/WearerDispatch.h>

#include <Core/VirtualClock.h>
#include <System/FrontWindow.h>
#include <System/LocalChannel.h>
#include <gtest/gtest.h>
#include <vector>

using namespace sys;

TEST(WearerDispatch, AStepReachesEveryHandlerOfItsActionOnItsQueue)
{
    core::VirtualTime time;
    auto channel = LocalChannel::create();
    auto dispatch = WearerDispatch::create(channel);
    std::vector<std::string> got;
    auto queue = core::DispatchQueue::main();
    // The integer 360 comes out of stringValue as text, hence "hid:360" below.
    dispatch->addHandler("crown", queue, [&](const WearerStep& s) { got.push_back("hid:" + s.fields.get("degrees")->stringValue()); });
    auto optical = dispatch->addHandler("crown", queue, [&](const WearerStep&) { got.push_back("optical"); });
    dispatch->addHandler("sensor", queue, [&](const WearerStep&) { got.push_back("sensor"); });

    EXPECT_EQ(dispatch->dispatch({"crown", core::Dictionary{{"degrees", 360}}}), 2u);
    time.advance(0);
    EXPECT_EQ(got, (std::vector<std::string>{"hid:360", "optical"}));

    dispatch->removeHandler(optical);
    got.clear();
    // deliver counts processes, so this 1 is the test's own process; dispatch counts handlers,
    // which gave 2 above.
    EXPECT_EQ(dispatch->deliver({"crown", core::Dictionary{{"degrees", 90}}}), 1u) << "through the hub to this process";
    time.advance(0);
    EXPECT_EQ(got, std::vector<std::string>{"hid:90"});
    EXPECT_EQ(dispatch->dispatch({"accessory", {}}), 0u) << "no substitute plays it yet";
    EXPECT_FALSE(dispatch->hasHandler("accessory"));
}

TEST(WearerDispatch, TouchesReachAProcessOnlyWhileItsWindowIsInFront)
{
    core::VirtualTime time;
    auto channel = LocalChannel::create();
    auto dispatch = WearerDispatch::create(channel);
    FrontWindow front(channel);
    int taps = 0;
    dispatch->addHandler("tap", core::DispatchQueue::main(), [&](const WearerStep&) { ++taps; });
    EXPECT_EQ(dispatch->deliver({"tap", {}}), 0u) << "no window in front";
    front.windowDidBecomeKeyAndVisible(7);
    EXPECT_TRUE(front.isFront());
    EXPECT_EQ(dispatch->deliver({"tap", {}}), 1u);
    front.windowDidHide(7);
    EXPECT_FALSE(front.isFront());
    EXPECT_EQ(dispatch->deliver({"tap", {}}), 0u);
    // Of the three taps only the second went out while window 7 was in front, so the count is 0 +
    // 1 + 0 = 1.
    time.advance(0);
    EXPECT_EQ(taps, 1);
}

TEST(WearerDispatch, AHandlerOfALastingActionFirstLearnsTheStepsItMissed)
{
    core::VirtualTime time;
    auto channel = LocalChannel::create();
    auto dispatch = WearerDispatch::create(channel);
    dispatch->deliver({"battery", {{"level", 30}}});   // nobody plays it yet
    dispatch->deliver({"battery", {{"charger", true}}});
    dispatch->deliver({"crown", {{"degrees", 90}}});

    std::vector<std::string> got;
    dispatch->addHandler("battery", core::DispatchQueue::main(), [&](const WearerStep& s) {
        got.push_back(s.fields.description());
    });
    dispatch->addHandler("crown", core::DispatchQueue::main(), [&](const WearerStep&) { got.push_back("crown"); });
    time.advance(0);
    ASSERT_EQ(got.size(), 1u) << "the two battery steps as one; a crown turn is not replayed";
    EXPECT_EQ(got[0], (core::Dictionary{{"level", 30}, {"charger", true}}).description());

    got.clear();
    // The step carries only a level, and the handler must get just that: the charger field seen
    // earlier is not merged into new steps.
    dispatch->deliver({"battery", {{"level", 31}}});
    time.advance(0);
    EXPECT_EQ(got, std::vector<std::string>{(core::Dictionary{{"level", 31}}).description()}) << "then the new ones";
}

/*
 * Checks the watch's buttons: press offers an event to listeners from the highest priority down
 * until one returns true, and reports whether one did. The ringer switch also keeps a position
 * that its own events change, and down and up events go to separate keyboard listeners even when a
 * button listener consumes them. The buttons come from create, from a device profile, or from the
 * shared instance that the wearer's steps press. The test of those steps replaces shared state and
 * resets it at its end.
 */
#include <Core/DeviceProfile.h>
#include <Hardware/HardwareButtons.h>
#include <Core/DispatchQueue.h>
#include <Core/VirtualClock.h>
#include <System/SystemReset.h>
#include <System/WearerDispatch.h>
#include <gtest/gtest.h>
#include <mutex>

using namespace hw;

TEST(HardwareButtons, ListenersTakeEventsByPriority)
{
    auto buttons = HardwareButtons::create({kButtonCrown, kButtonSide});
    // Both the callers and their order matter, so the listeners all append to this one list.
    std::vector<std::string> seen;
    auto app = buttons->addListener(26, [&](const HardwareButtonEvent& e) {
        seen.push_back("app:" + std::to_string(e.button) + "/" + std::to_string(e.event));
        return true;
    });
    // Captured by reference, so flipping it later changes what the registered listener answers
    // without registering it again.
    bool testConsumes = false;
    auto test = buttons->addListener(200, [&](const HardwareButtonEvent& e) {
        seen.push_back("test:" + std::to_string(e.button) + "/" + std::to_string(e.event));
        return testConsumes;
    });
    buttons->addListener(5, [&](const HardwareButtonEvent&) {
        seen.push_back("shell");
        return false;
    });

    // Priority 200 returns false and passes the event on, 26 returns true and ends the round, so
    // the listener at 5 is not reached. The side button's press reads 2/2: button number, then
    // event number.
    EXPECT_TRUE(buttons->press(kButtonSide, kButtonEventPress));
    EXPECT_EQ(seen, (std::vector<std::string>{"test:2/2", "app:2/2"})) << "highest first; the app consumes";
    seen.clear();
    testConsumes = true;
    EXPECT_TRUE(buttons->press(kButtonCrown, kButtonEventDown));
    EXPECT_EQ(seen, (std::vector<std::string>{"test:1/0"}));
    seen.clear();
    // With both upper listeners gone the event reaches the one at 5, which returns false; nobody
    // consumed it, so press answers false.
    buttons->removeListener(test);
    buttons->removeListener(app);
    EXPECT_FALSE(buttons->press(kButtonCrown, kButtonEventUp));
    EXPECT_EQ(seen, (std::vector<std::string>{"shell"}));
    seen.clear();
    // A button kind outside the created set is turned away before any listener runs, and the
    // position is empty rather than off.
    EXPECT_FALSE(buttons->press(kButtonRingerSwitch, kButtonEventSwitchOff)) << "this watch has no switch";
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(buttons->switchIsOn().has_value());
}

TEST(HardwareButtons, TheRingerSwitchKeepsItsPosition)
{
    core::ErrorPtr error;
    auto profile = core::DeviceProfile::fromJson(R"({"buttons": {"kinds": [1, 2, 3], "switchOn": false}})", "d.json", &error);
    auto buttons = HardwareButtons::fromProfile(*profile, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(buttons->switchIsOn(), false);
    // No listener is registered here: the position follows the event itself, not whether anybody
    // consumed it.
    buttons->press(kButtonRingerSwitch, kButtonEventSwitchOn);
    EXPECT_EQ(buttons->switchIsOn(), true);

    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"buttons": {"kinds": [4]}})", "buttons.kinds[0]: expected an integer from 1 to 3, found 4"},
        {R"({"buttons": {"kinds": [1, 1]}})", "buttons.kinds[1]: button kind given twice"},
        {R"({"buttons": {"kinds": [1], "switchOn": true}})", "buttons.switchOn: a watch without a ringer switch"},
    };
    for (const auto& c : cases) {
        core::ErrorPtr e;
        auto p = core::DeviceProfile::fromJson(c.json, "d.json", &e);
        // A refused section still gives an object to call, but one without buttons.
        auto b = HardwareButtons::fromProfile(*p, &e);
        ASSERT_NE(e, nullptr) << c.json;
        EXPECT_NE(e->localizedDescription().find(c.message), std::string::npos) << e->localizedDescription();
        EXPECT_TRUE(b->buttons().empty());
    }
}

TEST(HardwareButtons, TheWearersButtonAndSwitchStepsPressTheWatchsButtons)
{
    core::VirtualTime time;
    sys::SystemReset::resetForTesting();
    // The steps below name only a button, not an object, so the shared instance has to be in place
    // before they are delivered.
    HardwareButtons::setShared(HardwareButtons::create({kButtonCrown, kButtonSide, kButtonRingerSwitch}));
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    std::mutex m;
    HardwareButtons::shared()->addListener(200, [&](const HardwareButtonEvent& e) {
        std::lock_guard lock(m);
        seen.push_back({e.button, e.event});
        return true;
    });
    auto dispatch = sys::WearerDispatch::shared();
    dispatch->deliver({"button", {{"button", "side"}, {"event", "down"}}});
    dispatch->deliver({"button", {{"button", "crown"}, {"event", "long"}}});
    // No button is called elbow, so four steps give three events.
    dispatch->deliver({"button", {{"button", "elbow"}, {"event", "down"}}});
    dispatch->deliver({"switch", {{"position", "off"}}});
    // The events may arrive after deliver returns, so an empty block is run through a queue and
    // virtual time then advances by 0.01 for at most 100 rounds, 1.0 in all, until three events
    // are there.
    time.advance(0);
    core::DispatchQueue::create("test.flush")->sync([] {});
    for (int i = 0; i < 100 && seen.size() < 3; ++i)
        time.advance(0.01);
    std::lock_guard lock(m);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{kButtonSide, kButtonEventDown},
                                                                 {kButtonCrown, kButtonEventLongPress},
                                                                 {kButtonRingerSwitch, kButtonEventSwitchOff}}));
    EXPECT_EQ(HardwareButtons::shared()->switchIsOn(), false);
    HardwareButtons::setShared(nullptr);
    sys::SystemReset::resetForTesting();
}

TEST(HardwareButtons, DownsAndUpsAlsoGoOutAsKeyboardEvents)
{
    core::ErrorPtr error;
    auto profile = core::DeviceProfile::fromJson(
        R"({"buttons": {"kinds": [1, 2, 3], "keyboardUsages": {"1": null, "2": {"page": 1, "usage": 131}}}})", "d.json",
        &error);
    auto buttons = HardwareButtons::fromProfile(*profile, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(buttons->keyboardUsage(kButtonSide), (KeyboardUsage{1, 131}));
    EXPECT_EQ(buttons->keyboardUsage(kButtonCrown), std::nullopt);
    // Without a profile the default usages apply, so it is the null above that takes the crown's
    // key away, not a missing default.
    EXPECT_EQ(HardwareButtons::create({1, 2})->keyboardUsage(kButtonCrown), kCrownKeyboardUsage);
    EXPECT_EQ(HardwareButtons::create({1, 2})->keyboardUsage(kButtonSide), kSideButtonKeyboardUsage);

    std::vector<std::string> keys;
    auto token = buttons->addKeyboardListener([&](const std::shared_ptr<const HIDEvent>& e) {
        keys.push_back(std::to_string(e->type()) + ":" + std::to_string(e->integerValue(kHIDKeyboardUsagePageField)) + "/" +
                       std::to_string(e->integerValue(kHIDKeyboardUsageField)) + "/" +
                       std::to_string(e->integerValue(kHIDKeyboardDownField)));
    });
    buttons->addListener(100, [](const HardwareButtonEvent&) { return true; });   // consumes every press
    buttons->press(kButtonSide, kButtonEventDown);
    buttons->press(kButtonSide, kButtonEventPress);   // not a down or up: no key
    buttons->press(kButtonSide, kButtonEventUp);
    buttons->press(kButtonCrown, kButtonEventDown);   // no key on this watch
    buttons->press(kButtonRingerSwitch, kButtonEventSwitchOff);
    // An entry reads type:page/usage/down, so the side button's down ends in 1 and its up in 0.
    // The other three presses add nothing.
    EXPECT_EQ(keys, (std::vector<std::string>{"3:1/131/1", "3:1/131/0"}));
    buttons->removeKeyboardListener(token);
    buttons->press(kButtonSide, kButtonEventDown);
    EXPECT_EQ(keys.size(), 2u);

    // In order: a usage for button 3, which kinds does not list; a page without a usage; a page of
    // 70000, more than 16 bits can hold; and an unknown key beside a complete pair.
    const char* bad[] = {
        R"({"buttons": {"kinds": [1, 2], "keyboardUsages": {"3": {"page": 1, "usage": 2}}}})",
        R"({"buttons": {"kinds": [1, 2], "keyboardUsages": {"2": {"page": 1}}}})",
        R"({"buttons": {"kinds": [1, 2], "keyboardUsages": {"2": {"page": 70000, "usage": 1}}}})",
        R"({"buttons": {"kinds": [1, 2], "keyboardUsages": {"2": {"page": 1, "usage": 1, "down": 1}}}})",
    };
    for (const char* json : bad) {
        core::ErrorPtr e;
        auto p = core::DeviceProfile::fromJson(json, "d.json", &e);
        HardwareButtons::fromProfile(*p, &e);
        EXPECT_NE(e, nullptr) << json;
    }
}

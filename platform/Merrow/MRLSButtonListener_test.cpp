#include <Hardware/HardwareButtons.h>
#include <Merrow/MRLSButtonListener.h>
#include <gtest/gtest.h>
#include <vector>

using hw::HardwareButtons;

namespace {

// The watch's buttons with a "system" listener below the shell's, which records what reached it.
struct Watch {
    std::shared_ptr<HardwareButtons> buttons = HardwareButtons::create({1, 2, 3});
    std::vector<std::pair<uint32_t, uint32_t>> system;

    Watch()
    {
        // Priority 0 places it behind the shell's listener at 100, so it hears only what that one
        // did not consume.
        buttons->addListener(0, [this](const hw::HardwareButtonEvent& e) {
            system.emplace_back(e.button, e.event);
            return true;
        });
    }
};

}

TEST(ButtonListener, HandlerAnswerDecidesWhetherThePressGoesOnToTheSystem)
{
    struct Case {
        const char* what;
        uint32_t handlerButton, handlerEvent;
        bool answer;
        uint32_t pressButton, pressEvent;
        bool handlerCalled, reachesSystem;
    };
    // A handler needs both numbers to match: one set for (2, 4) is not called for (2, 2) or (1,
    // 4), and those presses reach the system.
    const Case cases[] = {
        {"handler keeps it", 2, 4, false, 2, 4, true, false},
        {"handler passes it on", 2, 4, true, 2, 4, true, true},
        {"other event of the button", 2, 4, false, 2, 2, false, true},
        {"same event of another button", 2, 4, false, 1, 4, false, true},
        {"ringer switch", 3, 5, false, 3, 5, true, false},
    };
    for (const auto& c : cases) {
        // Fresh buttons for each case, so a press recorded in one case cannot satisfy the next.
        Watch watch;
        auto listener = MRLSButtonListener::create(watch.buttons);
        int calls = 0;
        listener->setHandler(c.handlerButton, c.handlerEvent, [&](uint32_t b, uint32_t e) {
            ++calls;
            EXPECT_EQ(b, c.handlerButton);
            EXPECT_EQ(e, c.handlerEvent);
            return c.answer;
        });
        watch.buttons->press(c.pressButton, c.pressEvent);
        EXPECT_EQ(calls > 0, c.handlerCalled) << c.what;
        EXPECT_EQ(!watch.system.empty(), c.reachesSystem) << c.what;
    }
}

TEST(ButtonListener, EveryTypeAndEventPairHasItsOwnHandlerAndRemovingOneFreesOnlyIt)
{
    Watch watch;
    auto listener = MRLSButtonListener::create(watch.buttons);
    const uint32_t types[] = {2, 1, 3};
    const uint32_t events[] = {0, 1, 6, 2, 3, 4, 5};
    std::vector<std::pair<uint32_t, uint32_t>> heard;
    for (auto t : types)
        for (auto e : events)
            listener->setHandler(t, e, [&](uint32_t b, uint32_t ev) {
                heard.emplace_back(b, ev);
                return false;
            });
    // 3 buttons times 7 events give 21 separate entries; a key made of only one of the two numbers
    // would give fewer.
    EXPECT_EQ(listener->handlerCount(), 21u);

    for (auto t : types)
        for (auto e : events)
            watch.buttons->press(t, e);
    EXPECT_EQ(heard.size(), 21u);
    EXPECT_TRUE(watch.system.empty());

    listener->removeHandler(2, 4);
    EXPECT_FALSE(listener->hasHandler(2, 4));
    EXPECT_TRUE(listener->hasHandler(2, 2));
    watch.buttons->press(2, 4);
    watch.buttons->press(2, 2);
    // Only (2, 4) lost its handler. The press of (2, 2) is still kept back, so exactly one press
    // arrives.
    ASSERT_EQ(watch.system.size(), 1u);
    EXPECT_EQ(watch.system[0], std::make_pair(2u, 4u));
}

TEST(ButtonListener, DestroyedListenerLetsEveryPressThrough)
{
    Watch watch;
    {
        auto listener = MRLSButtonListener::create(watch.buttons);
        listener->setHandler(2, 2, [](uint32_t, uint32_t) { return false; });
        watch.buttons->press(2, 2);
        EXPECT_TRUE(watch.system.empty());
    }
    // The destructor has taken the listener off the buttons, so the same press that was kept back
    // above now goes through.
    watch.buttons->press(2, 2);
    EXPECT_EQ(watch.system.size(), 1u);
}

TEST(ButtonListener, HandlerMayRemoveItselfWhileHandlingAPress)
{
    Watch watch;
    auto listener = MRLSButtonListener::create(watch.buttons);
    int calls = 0;
    listener->setHandler(1, 2, [&](uint32_t, uint32_t) {
        ++calls;
        // This would deadlock if handle still held its mutex, and it erases the table's reference
        // to the very function that is running.
        listener->removeHandler(1, 2);
        return false;
    });
    watch.buttons->press(1, 2);
    watch.buttons->press(1, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(watch.system.size(), 1u) << "the second press has no handler any more";
}

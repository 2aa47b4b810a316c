/*
 * Drives the expected-event machine through its pairs and checks the names it gives to events,
 * including refused ones and values that are no event.
 */
#include <Testery/Diagnostic-3939/DAButtonSwitchState.h>
#include <gtest/gtest.h>

TEST(DAButtonSwitchState, EveryEventBitMovesToTheOtherOfItsPair)
{
    // Each identifier's pair: accepting the first moves to the second and back, which is all 14 transitions.
    const std::pair<const char*, uint32_t> pairs[] = {
        {"Home", 0x1},   {"Ringer", 0x4},    {"Sleep", 0x10}, {"VolumeIncrement", 0x40},
        {"VolumeDecrement", 0x100}, {"Rotack", 0x400}, {"Side", 0x1000},
    };
    for (auto [identifier, first] : pairs) {
        DAButtonSwitchState machine(identifier);
        std::string type, eventType;
        ASSERT_EQ(machine.expectedEvent(), first) << identifier;
        // Accepting the first bit shifts the expectation up by one, and accepting the second
        // shifts it back down: for "Home" 0x1, 0x2, 0x1.
        EXPECT_TRUE(machine.isEventAcceptable(first, &type, &eventType));
        EXPECT_EQ(machine.expectedEvent(), first << 1) << identifier;
        EXPECT_TRUE(machine.isEventAcceptable(first << 1, &type, &eventType));
        EXPECT_EQ(machine.expectedEvent(), first) << identifier;
        // The mask joins both bits of the pair, so "Side" gives 0x1000 | 0x2000 = 0x3000.
        EXPECT_EQ(DAButtonSwitchState::eventMaskForIdentifier(identifier), first | first << 1);
    }
}

TEST(DAButtonSwitchState, EventsAreNamedWhetherAcceptedOrNot)
{
    struct Case {
        uint32_t event;
        const char* type;
        const char* eventType;
    };
    const Case cases[] = {
        {0x1, "Button", "KeyDown"},   {0x2, "Button", "KeyUp"},       {0x4, "Switch", "StateTone"},
        {0x8, "Switch", "StateSilent"}, {0x10, "Button", "KeyDown"},  {0x20, "Button", "KeyUp"},
        {0x40, "Button", "KeyDown"},  {0x80, "Button", "KeyUp"},      {0x100, "Button", "KeyDown"},
        {0x200, "Button", "KeyUp"},   {0x400, "Button", "KeyDown"},   {0x800, "Button", "KeyUp"},
        {0x1000, "Button", "KeyDown"}, {0x2000, "Button", "KeyUp"},
        // No event: the type is "Button" and the event type stays as it was.
        {0x3, "Button", "before"},    {0x4000, "Button", "before"},   {0, "Button", "before"},
    };
    for (const auto& c : cases) {
        // The marker shows which outputs the call wrote. For 0x3 (two bits), 0x4000 (above the
        // last event, 0x2000) and 0 the type is overwritten and the event type is not.
        std::string type = "before", eventType = "before";
        DAButtonSwitchState::getTypeForEvent(c.event, &type, &eventType);
        EXPECT_EQ(type, c.type) << std::hex << c.event;
        EXPECT_EQ(eventType, c.eventType) << std::hex << c.event;
    }
}

TEST(DAButtonSwitchState, ARefusedEventLeavesTheExpectation)
{
    DAButtonSwitchState home("Home");
    std::string type, eventType;
    EXPECT_EQ(home.expectedEvent(), 0x1u);
    // A release before the press is named "KeyUp" but refused, and 0x1 stays expected.
    EXPECT_FALSE(home.isEventAcceptable(0x2, &type, &eventType));
    EXPECT_EQ(type, "Button");
    EXPECT_EQ(eventType, "KeyUp");
    EXPECT_EQ(home.expectedEvent(), 0x1u);
    EXPECT_TRUE(home.isEventAcceptable(0x1, &type, &eventType));
    EXPECT_EQ(eventType, "KeyDown");
    EXPECT_EQ(home.expectedEvent(), 0x2u);

    // The starting state is the current position, so the move away from it is expected first: 1
    // gives 0x8 and 0 gives 0x4. 7 is neither, so the first bit of the "Ringer" pair stays.
    EXPECT_EQ(DAButtonSwitchState("Ringer", 1).expectedEvent(), 0x8u);
    EXPECT_EQ(DAButtonSwitchState("Ringer", 0).expectedEvent(), 0x4u);
    EXPECT_EQ(DAButtonSwitchState("Ringer", 7).expectedEvent(), 0x4u);
    EXPECT_EQ(DAButtonSwitchState("Camera").expectedEvent(), 0u);
    // An unknown identifier expects 0, which equals no event bit. getNextEvent leaves 0 alone
    // because it is not a single event bit.
    DAButtonSwitchState none("Camera");
    EXPECT_FALSE(none.isEventAcceptable(0x1, &type, &eventType));
    none.getNextEvent();
    EXPECT_EQ(none.expectedEvent(), 0u);
}

/*
 * Gives the board component different serial answers and checks presence, and for boards that are
 * present also the profile built from the same answer.
 */
#include <Diagnostics/Shared/Components/DAMLBComponent.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

TEST(DAMLBComponent, PresentWithAValidSerialNumberWhichItsProfileCarries)
{
    struct Case {
        std::optional<core::Value> serial;
        bool present;
    };
    // Four characters pass and three do not, which marks the limit. The number 12345 fails despite
    // its five digits, because it is not a text answer.
    const Case cases[] = {
        {core::Value("C0FH7XK0QJHF9X1AB"), true}, {core::Value("ABCD"), true}, {core::Value("ABC"), false},
        {core::Value(""), false}, {core::Value(12345), false}, {std::nullopt, false},
    };
    for (const auto& c : cases) {
        DAProbeFixture watch;
        if (c.serial)
            watch.answers->setAnswer("MLBSerialNumber", *c.serial);
        DAMLBComponent board;
        EXPECT_EQ(board.isPresent(), c.present) << (c.serial ? c.serial->description() : "none");
        if (c.present) {
            EXPECT_EQ(board.profile()->build(), (core::Dictionary{{"type", "MLB"}, {"serialNumber", *c.serial}}));
        }
    }
}

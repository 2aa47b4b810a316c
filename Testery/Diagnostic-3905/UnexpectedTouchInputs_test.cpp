/*
 * Feeds parameter dictionaries to UnexpectedTouchInputs::validateAndInitializeParameters and
 * checks the verdict, then the values that can be read back. The helpers build a set that passes
 * and change one key of it, so a failing row points at that key. The second test covers what the
 * verdict alone does not show: the order of the stored regions and what is left after a failure.
 */
#include <Testery/Diagnostic-3905/UnexpectedTouchInputs.h>
#include <gtest/gtest.h>

namespace {

// Takes core::Value rather than numbers so that a row can also pass text or a fraction as a
// coordinate.
core::Dictionary region(core::Value x, core::Value y, core::Value width, core::Value height)
{
    return {{"xPos", x}, {"yPos", y}, {"width", width}, {"height", height}};
}

// Valid parameters with one key replaced (or removed, with an absent value).
core::Dictionary parameters(const std::string& key = {}, std::optional<core::Value> value = {})
{
    core::MutableDictionary p;
    p.set("connectedToPowerRequired", false);
    p.set("fadeColor", "#203040");
    p.set("touchColor", "#FF0000");
    p.set("minutesToRun", 1);
    p.set("touchMap", core::Dictionary{{"a", region(0, 0, 100, 100)}});
    // Called without arguments, the function returns the valid set unchanged.
    if (!key.empty()) {
        // Removing the key, rather than storing a null, lets the table tell a missing parameter
        // from one of the wrong type.
        if (value)
            p.set(key, *value);
        else
            p.remove(key);
    }
    return p.build();
}

}

TEST(UnexpectedTouchInputs, ValidationTable)
{
    struct Case {
        const char* what;
        core::Dictionary parameters;
        bool valid;
    };
    // The numeric rows sit on both sides of each limit: 10 minutes pass and 11 fail, x = -5000
    // passes and -5001 fails, height 5000 passes and 5000.5 fails. A width of 0 is still valid.
    const Case cases[] = {
        {"all valid", parameters(), true},
        {"power defaults to no", parameters("connectedToPowerRequired", std::nullopt), true},
        {"power not a boolean", parameters("connectedToPowerRequired", "yes"), false},
        {"no fade colour", parameters("fadeColor", std::nullopt), false},
        {"fade colour not a colour", parameters("fadeColor", "#GG0000"), false},
        {"touch colour of 8 characters", parameters("touchColor", "#FF0000F"), false},
        {"touch colour of 4 characters", parameters("touchColor", "#F00"), true},
        {"touch colour a number", parameters("touchColor", 0xFF0000), false},
        {"no minutes", parameters("minutesToRun", std::nullopt), false},
        {"0 minutes", parameters("minutesToRun", 0), false},
        {"10 minutes", parameters("minutesToRun", 10), true},
        {"11 minutes", parameters("minutesToRun", 11), false},
        {"no touch map", parameters("touchMap", std::nullopt), false},
        {"touch map a list", parameters("touchMap", core::Array{region(0, 0, 1, 1)}), false},
        {"empty touch map", parameters("touchMap", core::Dictionary{}), true},
        {"a region that is a string", parameters("touchMap", core::Dictionary{{"a", "region"}}), false},
        {"width -1", parameters("touchMap", core::Dictionary{{"a", region(0, 0, -1, 10)}}), false},
        {"height above 5000", parameters("touchMap", core::Dictionary{{"a", region(0, 0, 10, 5000.5)}}), false},
        {"x at its bounds", parameters("touchMap", core::Dictionary{{"a", region(-5000, 5000, 0, 5000)}}), true},
        {"x beyond -5000", parameters("touchMap", core::Dictionary{{"a", region(-5001, 0, 1, 1)}}), false},
        {"a region without y", parameters("touchMap", core::Dictionary{{"a", core::Dictionary{
                                                                            {"xPos", 0}, {"width", 1}, {"height", 1}}}}),
         false},
        {"a coordinate that is text", parameters("touchMap", core::Dictionary{{"a", region("1", 0, 1, 1)}}), false},
    };
    for (const auto& c : cases) {
        // A new object for each row, so nothing parsed for one row can affect the next.
        UnexpectedTouchInputs inputs;
        EXPECT_EQ(inputs.validateAndInitializeParameters(c.parameters), c.valid) << c.what;
    }
}

TEST(UnexpectedTouchInputs, RegionsKeepTheMapsOrderAndStopAtTheFirstBadOne)
{
    UnexpectedTouchInputs inputs;
    // "z" is put before "a" on purpose: if the keys were sorted, the two regions would come out
    // swapped.
    ASSERT_TRUE(inputs.validateAndInitializeParameters(parameters(
        "touchMap", core::Dictionary{{"z", region(10.25, -20, 30, 40)}, {"a", region(1, 2, 3, 4)}})));
    ASSERT_EQ(inputs.touchMap().size(), 2u);
    EXPECT_FLOAT_EQ(inputs.touchMap()[0]->x(), 10.25f);
    EXPECT_FLOAT_EQ(inputs.touchMap()[0]->y(), -20.0f);
    EXPECT_FLOAT_EQ(inputs.touchMap()[0]->width(), 30.0f);
    EXPECT_FLOAT_EQ(inputs.touchMap()[0]->height(), 40.0f);
    EXPECT_FLOAT_EQ(inputs.touchMap()[1]->x(), 1.0f);
    EXPECT_EQ(inputs.minutesToRun(), 1);
    EXPECT_FALSE(inputs.connectedToPowerRequired());
    EXPECT_DOUBLE_EQ(inputs.touchColor().red, 1.0);
    // The blue part of "#203040" is 0x40, so 64 / 255, about 0.251.
    EXPECT_DOUBLE_EQ(inputs.fadeColor().blue, 0x40 / 255.0);

    UnexpectedTouchInputs bad;
    // "b" is a number, not a dictionary. "a" has been stored by then and "c" is not reached, so a
    // failed call can leave a partly filled map behind.
    EXPECT_FALSE(bad.validateAndInitializeParameters(parameters(
        "touchMap", core::Dictionary{{"a", region(1, 2, 3, 4)}, {"b", 7}, {"c", region(5, 6, 7, 8)}})));
    EXPECT_EQ(bad.touchMap().size(), 1u) << "the regions before the bad value, none after";
}

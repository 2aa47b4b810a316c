/*
 * Checks which dictionaries are accepted and which values they leave in the inputs. The table
 * starts from one valid set of parameters and changes a single key per row, so a rejected row can
 * only have failed because of that key.
 */
#include <Testery/Diagnostic-3906/DisplayPatternToolInputs.h>
#include <gtest/gtest.h>

namespace {

// Builds a list of distinct names, from pattern-0.png upwards, for trying the limit on its length.
core::Array names(size_t count)
{
    core::MutableArray list;
    for (size_t i = 0; i < count; ++i)
        list.append("pattern-" + std::to_string(i) + ".png");
    return list.build();
}

// An empty optional removes the key, while core::Value() stores a null under it; the table uses
// both. Calls can be nested to change several keys.
core::Dictionary with(core::Dictionary base, const std::string& key, std::optional<core::Value> value)
{
    core::MutableDictionary d(base);
    if (value)
        d.set(key, *value);
    else
        d.remove(key);
    return d.build();
}

// Holds only the required keys, so the accepted rows also show that the two brightness keys may be
// left out.
const core::Dictionary kValid{{"testImages", core::Array{"grid.png", "white.jpg"}},
                              {"drawColor", "#FF0000"},
                              {"minimumSquareLength", 20},
                              {"randomizeImageOrder", false}};

}

TEST(DisplayPatternToolInputs, ValidationTable)
{
    struct Case {
        const char* what;
        core::Dictionary parameters;
        bool valid;
    };
    // Limits are tried on both sides: 256 names pass and 257 fail, and 1 and 5000 points pass
    // while 0.5 and 5000.5 fail. "#FF00000" is one character too long, whereas "#GG0000" has a
    // permitted length and fails on its digits.
    const Case cases[] = {
        {"all given", kValid, true},
        {"256 names", with(kValid, "testImages", names(256)), true},
        {"257 names", with(kValid, "testImages", names(257)), false},
        {"no names", with(kValid, "testImages", core::Array{}), false},
        {"a name not a string", with(kValid, "testImages", core::Array{"a.png", 3}), false},
        {"no testImages", with(kValid, "testImages", std::nullopt), false},
        {"colour of 8 characters", with(kValid, "drawColor", "#FF00000"), false},
        {"colour not hexadecimal", with(kValid, "drawColor", "#GG0000"), false},
        {"short colour", with(kValid, "drawColor", "#F00"), true},
        {"no colour", with(kValid, "drawColor", std::nullopt), false},
        {"square 0.5", with(kValid, "minimumSquareLength", 0.5), false},
        {"square 5000.5", with(kValid, "minimumSquareLength", 5000.5), false},
        {"square 1", with(kValid, "minimumSquareLength", 1), true},
        {"square 5000", with(kValid, "minimumSquareLength", 5000), true},
        {"no square", with(kValid, "minimumSquareLength", std::nullopt), false},
        {"no randomizeImageOrder", with(kValid, "randomizeImageOrder", std::nullopt), false},
        {"brightnessAdjustable not a bool", with(kValid, "brightnessAdjustable", "yes"), false},
        {"resetBrightnessOnChange null", with(kValid, "resetBrightnessOnChange", core::Value()), false},
    };
    for (const auto& c : cases) {
        // A fresh object for each row keeps values read from one row out of the next.
        DisplayPatternToolInputs inputs;
        EXPECT_EQ(inputs.validateAndInitializeParameters(c.parameters), c.valid) << c.what;
    }
}

TEST(DisplayPatternToolInputs, ValuesAndDefaults)
{
    DisplayPatternToolInputs inputs;
    // The flag is set to true because false is also the member's initial value and would not show
    // that it was read.
    ASSERT_TRUE(inputs.validateAndInitializeParameters(with(kValid, "randomizeImageOrder", true)));
    EXPECT_EQ(inputs.imageFileNames(), (std::vector<std::string>{"grid.png", "white.jpg"}));
    // Colour components run from 0 to 1, so FF becomes 1; the last component is the alpha, opaque
    // here although the text names none.
    EXPECT_EQ(inputs.drawColor(), (ui::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(inputs.minimumSquareLength(), 20.0f);
    EXPECT_TRUE(inputs.randomizeImageOrder());
    EXPECT_FALSE(inputs.brightnessAdjustable());
    EXPECT_FALSE(inputs.resetBrightnessOnChange());

    // Both optional keys are given as true, which tells a value that was read from the default.
    DisplayPatternToolInputs allowed;
    ASSERT_TRUE(allowed.validateAndInitializeParameters(
        with(with(kValid, "brightnessAdjustable", true), "resetBrightnessOnChange", true)));
    EXPECT_TRUE(allowed.brightnessAdjustable());
    EXPECT_TRUE(allowed.resetBrightnessOnChange());
}

/*
 * Checks which parameter dictionaries are accepted and what the inputs hold afterwards. The tests
 * start from kValid, and with swaps or removes a single key, so a rejection can be traced to that
 * key. The last test looks at what remains in the touch map after a failure, which depends on the
 * order in which the parameters are read.
 */
#include <Testery/Diagnostic-3903/TouchResponseInputs.h>
#include <gtest/gtest.h>

namespace {

// Takes values and not numbers, so that a case can pass a wrong type, such as the text "0" for
// yPos.
core::Dictionary region(core::Value x, core::Value y, core::Value w, core::Value h)
{
    return {{"xPos", x}, {"yPos", y}, {"width", w}, {"height", h}};
}

// Copies the base without the key and then adds the new value at the end; with no value the key
// stays out, which is how the missing-key cases are made.
core::Dictionary with(const core::Dictionary& base, const std::string& key, std::optional<core::Value> value)
{
    core::MutableDictionary d;
    for (const auto& [k, v] : base)
        if (k != key)
            d.set(k, v);
    if (value)
        d.set(key, *value);
    return d.build();
}

// Region "b" stands before "a" so that sorting by key would show in the result. Region "a" sits on
// the limits: -5000 and 5000 for the position, 0 and 5000 for the size.
const core::Dictionary kValid{
    {"timeoutSeconds", 5},
    {"blockColor", "#00FF00"},
    {"touchMap", core::Dictionary{{"b", core::Value(region(100, 50, 40, 20))},
                                  {"a", core::Value(region(-5000, 5000, 0, 5000))}}},
};

}

TEST(TouchResponseInputs, DefaultsColourAndRegionsInTheMapsOrder)
{
    TouchResponseInputs inputs;
    ASSERT_TRUE(inputs.validateAndInitializeParameters(kValid));
    EXPECT_FALSE(inputs.connectedToPowerRequired());
    EXPECT_EQ(inputs.noInputTimeout(), 30);
    EXPECT_EQ(inputs.timeoutSeconds(), 5);
    // The parameter has a leading "#" and the expected text has none; both must give the same
    // colour.
    EXPECT_EQ(inputs.blockColor(), *ui::Color::fromHex("00FF00"));
    EXPECT_EQ(inputs.touchMapDictionary(), *kValid.find("touchMap")->ifDictionary());
    ASSERT_EQ(inputs.touchMap().size(), 2u);
    EXPECT_EQ(inputs.touchMap()[0]->x(), 100);
    EXPECT_EQ(inputs.touchMap()[0]->height(), 20);
    EXPECT_EQ(inputs.touchMap()[1]->x(), -5000);
    // A scale of 2 halves the pixels: 100, 50, 40, 20 become 50, 25, 20, 10.
    auto frame = inputs.touchMap()[0]->frameInPoints(2);
    EXPECT_EQ(frame, (ui::Rect{{50, 25}, {20, 10}}));
}

TEST(TouchResponseInputs, EachValueWithinItsBounds)
{
    struct Case {
        const char* name;
        std::string key;
        std::optional<core::Value> value;   // nothing: the key is left out
        bool valid;
    };
    // Wraps a single region in a touch map under a key of no importance.
    auto map = [](core::Dictionary r) { return core::Value(core::Dictionary{{"r", core::Value(r)}}); };
    // Limits are tested from both sides: 3600 passes and 3600.1 fails, 0 passes and -1 fails.
    // "#FF00000" has eight characters, one more than allowed. An empty map is valid, as the key is
    // required but no region is.
    const Case cases[] = {
        {"power flag", "connectedToPowerRequired", core::Value(true), true},
        {"no-input 3600", "noInputTimeout", core::Value(3600), true},
        {"no-input above", "noInputTimeout", core::Value(3600.1), false},
        {"timeout missing", "timeoutSeconds", std::nullopt, false},
        {"timeout 0", "timeoutSeconds", core::Value(0), true},
        {"timeout negative", "timeoutSeconds", core::Value(-1), false},
        {"colour missing", "blockColor", std::nullopt, false},
        {"colour six digits", "blockColor", core::Value("FF0000"), true},
        {"colour eight characters", "blockColor", core::Value("#FF00000"), false},
        {"colour not hexadecimal", "blockColor", core::Value("#GG0000"), false},
        {"colour not a text", "blockColor", core::Value(255), false},
        {"map missing", "touchMap", std::nullopt, false},
        {"map not a dictionary", "touchMap", core::Value(core::Array{}), false},
        {"map empty", "touchMap", core::Value(core::Dictionary{}), true},
        {"a region not a dictionary", "touchMap", core::Value(core::Dictionary{{"r", 1}}), false},
        {"a region without height", "touchMap",
         core::Value(core::Dictionary{{"r", core::Value(core::Dictionary{{"xPos", 1}, {"yPos", 1}, {"width", 1}})}}),
         false},
        {"x beyond", "touchMap", map(region(5001, 0, 1, 1)), false},
        {"y below", "touchMap", map(region(0, -5000.5, 1, 1)), false},
        {"width negative", "touchMap", map(region(0, 0, -1, 1)), false},
        {"height beyond", "touchMap", map(region(0, 0, 1, 5001)), false},
        {"size 0", "touchMap", map(region(0, 0, 0, 0)), true},
        {"a text number", "touchMap", map(region(0, "0", 1, 1)), false},
    };
    for (const auto& c : cases) {
        // Fresh inputs for each case keep values read in an earlier one from having an effect.
        TouchResponseInputs inputs;
        EXPECT_EQ(inputs.validateAndInitializeParameters(with(kValid, c.key, c.value)), c.valid) << c.name;
    }
}

TEST(TouchResponseInputs, TheVisitStopsAtTheFirstBadRegion)
{
    TouchResponseInputs inputs;
    // The order of the keys matters: "a" is good and is kept, "b" is a number and sets the flag,
    // and "c" would be a second region if the visit went on.
    core::Dictionary map{{"a", core::Value(region(0, 0, 1, 1))}, {"b", 7}, {"c", core::Value(region(2, 2, 1, 1))}};
    EXPECT_FALSE(inputs.validateAndInitializeParameters(with(kValid, "touchMap", core::Value(map))));
    EXPECT_EQ(inputs.touchMap().size(), 1u) << "a, then b fails and c is not visited";
    TouchResponseInputs badColour;
    // The colour is read before the map, so although kValid's two regions are good, neither is
    // added.
    EXPECT_FALSE(badColour.validateAndInitializeParameters(with(kValid, "blockColor", core::Value("nope"))));
    EXPECT_TRUE(badColour.touchMap().empty()) << "nothing joins once the flag is set";
}

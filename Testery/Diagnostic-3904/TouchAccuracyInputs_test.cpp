/*
 * Checks which touch accuracy parameters are accepted and what values they leave behind. The tests
 * start from one valid dictionary and use the helper `with` to change or drop a single key, so a
 * refusal can be traced to that key. The position check is also called on its own, without a
 * parameter dictionary around it.
 */
#include <Testery/Diagnostic-3904/TouchAccuracyInputs.h>
#include <gtest/gtest.h>

namespace {

core::Dictionary position(core::Value x, core::Value y)
{
    return {{"xPos", x}, {"yPos", y}};
}

// Copies the dictionary without the key and then adds the new value if there is one. Without a
// value the key stays missing, which is not the same as a null value.
core::Dictionary with(core::Dictionary base, const std::string& key, std::optional<core::Value> value)
{
    core::MutableDictionary d;
    for (const auto& [k, v] : base)
        if (k != key)
            d.set(k, v);
    if (value)
        d.set(key, *value);
    return d.build();
}

// Holds only the required keys, so the optional ones take their defaults. The second position sits
// exactly on both bounds, which are inclusive.
const core::Dictionary kValid{
    {"blockWidth", 20},
    {"blockHeight", 30.5},
    {"positions", core::Array{core::Value(position(10, 20)), core::Value(position(-5000, 5000))}},
};

}

TEST(TouchAccuracyInputs, DefaultsAndNarrowing)
{
    TouchAccuracyInputs inputs;
    ASSERT_TRUE(inputs.validateAndInitializeParameters(kValid));
    EXPECT_FALSE(inputs.connectedToPowerRequired());
    EXPECT_EQ(inputs.partialInputTimeout(), 8);
    EXPECT_EQ(inputs.noInputTimeout(), 30);
    EXPECT_EQ(inputs.blockWidth(), 20.0f);
    // 30.5 has an exact float form, so narrowing from double loses nothing and the values compare
    // equal.
    EXPECT_EQ(inputs.blockHeight(), 30.5f);
    EXPECT_EQ(inputs.numberOfBlocks(), 2);
    EXPECT_EQ(inputs.positions()[0], core::Value(position(10, 20)));
}

TEST(TouchAccuracyInputs, EachValueWithinItsBounds)
{
    struct Case {
        const char* name;
        std::string key;
        std::optional<core::Value> value;   // nothing: the key is left out
        bool valid;
    };
    // An optional key that is left out gets its default, but one that is present with null is
    // refused.
    const core::Value none = core::Value::null();
    // The bounds are tried on the limit and just beyond it: 3600 passes and 3600.5 fails, 5000
    // passes and 5000.01 fails. Both timeouts and the width may be 0.
    const Case cases[] = {
        {"power flag", "connectedToPowerRequired", core::Value(true), true},
        {"power flag not a bool", "connectedToPowerRequired", core::Value("yes"), false},
        {"partial 0", "partialInputTimeout", core::Value(0), true},
        {"partial 3600", "partialInputTimeout", core::Value(3600), true},
        {"partial above", "partialInputTimeout", core::Value(3600.5), false},
        {"partial negative", "partialInputTimeout", core::Value(-0.1), false},
        {"no-input 0", "noInputTimeout", core::Value(0), true},
        {"no-input above", "noInputTimeout", core::Value(3601), false},
        {"no-input null", "noInputTimeout", none, false},
        {"width missing", "blockWidth", std::nullopt, false},
        {"width 0", "blockWidth", core::Value(0), true},
        {"width 5000", "blockWidth", core::Value(5000), true},
        {"width above", "blockWidth", core::Value(5000.01), false},
        {"width text", "blockWidth", core::Value("20"), false},
        {"height missing", "blockHeight", std::nullopt, false},
        {"height negative", "blockHeight", core::Value(-1), false},
        {"positions missing", "positions", std::nullopt, false},
        {"positions not a list", "positions", core::Value(position(1, 1)), false},
        {"positions empty", "positions", core::Value(core::Array{}), true},
        {"a position not a dictionary", "positions", core::Value(core::Array{core::Value(1)}), false},
        {"a position without yPos", "positions",
         core::Value(core::Array{core::Value(core::Dictionary{{"xPos", 1}})}), false},
        {"a position with a text", "positions", core::Value(core::Array{core::Value(position(1, "2"))}), false},
        {"x beyond", "positions", core::Value(core::Array{core::Value(position(5000.5, 0))}), false},
        {"y below", "positions", core::Value(core::Array{core::Value(position(0, -5001))}), false},
        {"x infinite", "positions",
         core::Value(core::Array{core::Value(position(std::numeric_limits<double>::infinity(), 0))}), false},
        {"extra keys ignored", "positions",
         core::Value(core::Array{core::Value(core::Dictionary{{"xPos", 1}, {"yPos", 2}, {"name", "a"}})}), true},
    };
    for (const auto& c : cases) {
        // Fresh inputs for each case, so values read in one case cannot carry over to the next.
        TouchAccuracyInputs inputs;
        EXPECT_EQ(inputs.validateAndInitializeParameters(with(kValid, c.key, c.value)), c.valid) << c.name;
    }
}

// Anything that is not a dictionary, such as a list or null, is refused before its keys are looked
// up.
TEST(TouchAccuracyInputs, OnePositionReaderForValidationAndFuzzing)
{
    EXPECT_TRUE(TouchAccuracyInputs::isValidPosition(core::Value(position(0, 0))));
    EXPECT_FALSE(TouchAccuracyInputs::isValidPosition(core::Value(core::Array{})));
    EXPECT_FALSE(TouchAccuracyInputs::isValidPosition(core::Value::null()));
}

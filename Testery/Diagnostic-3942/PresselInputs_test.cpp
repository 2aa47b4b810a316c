/*
 * Checks both validators with tables of single changes. Each case takes a valid base dictionary,
 * replaces or removes one key through `with`, and compares the verdict with the expected one.
 * Because the rest of the dictionary stays valid, a refusal can be put down to that key. Separate
 * checks at the end of each test read back the values stored from the unchanged base.
 */
#include <Testery/Diagnostic-3942/PresselInputs.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Gives a list of `count` equal numbers, used to test the limit on entries from both sides: 1000
// pass and 1001 fail.
core::Array numbers(size_t count, double value)
{
    core::MutableArray list;
    for (size_t i = 0; i < count; ++i)
        list.append(value);
    return list.build();
}

// Returns a copy of `base` with one key changed. A null value removes the key, which is how the
// tables express a missing entry.
core::Dictionary with(core::Dictionary base, const char* key, core::Value value)
{
    auto entries = base.entries();
    // The old entry goes first, so the key never appears twice in the rebuilt dictionary.
    std::erase_if(entries, [key](const auto& e) { return e.first == key; });
    if (!value.isNull())
        entries.push_back({key, std::move(value)});
    return core::Dictionary(entries);
}

// The base has to be valid by itself, otherwise the refusals in the table would prove nothing
// about the changed key.
const core::Dictionary kSpecifications{
    {"startingCircleRatio", 0.01}, {"endingCircleRatio", 1}, {"gridRows", 9}, {"gridColumns", 9}};
const core::Dictionary kParameters{{"pressurePoints", core::Array{1, 1000}}, {"presselSensitivityText", "Press"}};
// A complete coordinate entry, repeated to reach the count limits. The validator checks only that
// entries are dictionaries and how many there are, so repeating the same cell is no obstacle here.
const core::Dictionary kCoordinate{
    {"x", 0}, {"y", 0}, {"startingColor", "2094FA"}, {"successColor", "04DE71"}, {"failedColor", "FF3B30"}};

}

TEST(PresselInputs, SpecificationsTable)
{
    struct Case {
        const char* key;
        core::Value value;
        bool valid;
    };
    const Case cases[] = {
        {"gridRows", 9, true},
        {"startingCircleRatio", 0.0009, false},
        {"startingCircleRatio", 0.001, false},   // below the single-precision bound 0.0010000000475
        {"startingCircleRatio", static_cast<double>(0.001f), true},
        {"endingCircleRatio", 1.5, false},
        {"gridRows", 0, false},
        {"gridColumns", 10, false},
        {"gridColumns", core::Value(), false},   // missing
        {"gridRows", "3", false},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps values stored by one case from reaching the next.
        PresselInputs inputs;
        EXPECT_EQ(inputs.validateAndInitializeSpecifications(with(kSpecifications, c.key, c.value)), c.valid)
            << c.key << " " << c.value.description();
    }
    PresselInputs inputs;
    ASSERT_TRUE(inputs.validateAndInitializeSpecifications(kSpecifications));
    // The ratio was narrowed to single precision when stored, so it is compared as a float.
    EXPECT_FLOAT_EQ(inputs.startingCircleRatio(), 0.01f);
    EXPECT_EQ(inputs.gridColumns(), 9);
}

TEST(PresselInputs, ParametersTable)
{
    struct Case {
        const char* name;
        const char* key;
        core::Value value;
        bool valid;
    };
    // Limits are tested on both sides where it matters: 100 characters pass and 101 fail, 18
    // coordinates pass and 19 fail. A point of 1000.5 shows that fractions are not cut off before
    // the check.
    const Case cases[] = {
        {"both ends", "pressurePoints", core::Array{1, 1000}, true},
        {"half", "pressurePoints", core::Array{0.5}, false},
        {"above", "pressurePoints", core::Array{1001}, false},
        {"above by a half", "pressurePoints", core::Array{1000.5}, false},
        {"1001 entries", "pressurePoints", numbers(1001, 5), false},
        {"1000 entries", "pressurePoints", numbers(1000, 5), true},
        {"not numbers", "pressurePoints", core::Array{"5"}, false},
        {"empty points", "pressurePoints", core::Array{}, false},
        {"missing points", "pressurePoints", core::Value(), false},
        {"missing text", "presselSensitivityText", core::Value(), false},
        {"101 characters", "presselSensitivityText", std::string(101, 'a'), false},
        {"100 characters", "presselSensitivityText", std::string(100, 'a'), true},
        {"no input 3601", "noInputTimeout", 3601, false},
        {"no input 0", "noInputTimeout", 0, true},
        {"partial negative", "partialInputTimeout", -1, false},
        {"haptic not a bool", "hapticFeedback", "yes", false},
        {"18 coordinates", "testCoordinates", core::Array(std::vector<core::Value>(18, kCoordinate)), true},
        {"19 coordinates", "testCoordinates", core::Array(std::vector<core::Value>(19, kCoordinate)), false},
        {"a coordinate not a dictionary", "testCoordinates", core::Array{kCoordinate, 3}, false},
        {"empty coordinates", "testCoordinates", core::Array{}, false},
    };
    for (const auto& c : cases) {
        PresselInputs inputs;
        EXPECT_EQ(inputs.validateAndInitializeParameters(with(kParameters, c.key, c.value)), c.valid) << c.name;
    }
    // The base holds just the two required keys, so everything else read here must be a default.
    PresselInputs defaults;
    ASSERT_TRUE(defaults.validateAndInitializeParameters(kParameters));
    EXPECT_EQ(defaults.noInputTimeout(), 10);
    EXPECT_EQ(defaults.partialInputTimeout(), 10);
    EXPECT_FALSE(defaults.hapticFeedback());
    EXPECT_FALSE(defaults.randomizeCoordinates());
    // An absent list stays unset rather than becoming an empty array.
    EXPECT_FALSE(defaults.testCoordinateColorsParameter());
    EXPECT_EQ(defaults.pressurePoint(1), 1000);
    EXPECT_EQ(defaults.presselSensitivityText(), "Press");
    EXPECT_STREQ(kParameterPressurePointsKey, "pressurePoints");
    EXPECT_STREQ(kSpecificationGridColumnsKey, "gridColumns");
}

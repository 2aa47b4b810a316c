/*
 * Pins down when the value helpers give the explicit null, which entries the removal drops and
 * which values pass as serial numbers. The helpers keep no state, so each test just compares
 * inputs with results. The cases gather around the edges: empty strings, zeros, infinities and
 * text with more bytes than characters.
 */
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using core::Value;

TEST(DAValueUtilities, OrNullKeepsTheArgumentAndNullsOnlyNone)
{
    EXPECT_TRUE(stringOrNull(std::nullopt).isNull());
    // An empty string is a value, not a missing one, and must not turn into null.
    EXPECT_EQ(stringOrNull(std::string()), Value(""));
    EXPECT_EQ(stringOrNull(std::string("abc")), Value("abc"));
    EXPECT_TRUE(numberOrNull(std::nullopt).isNull());
    // The kind shows that the number passes through without being converted.
    EXPECT_EQ(numberOrNull(Value(2.5)).kind(), core::ValueKind::Real);
    EXPECT_TRUE(dictionaryOrNull(std::nullopt).isNull());

    core::Dictionary d{{"a", 1}};
    EXPECT_TRUE(dictionaryOrNull(d).isIdentical(Value(d)));   // the very same dictionary, not a copy
}

TEST(DAValueUtilities, RemoveNullDropsOnlyNullEntries)
{
    core::MutableDictionary d;
    d.set("a", Value::null());
    d.set("b", 1);
    d.set("c", "");
    d.set("d", Value::null());
    removeNullFromDictionary(d);
    // a and d are gone; c stays, because an empty string is not null.
    EXPECT_EQ(d.build(), (core::Dictionary{{"b", 1}, {"c", ""}}));

    core::MutableDictionary empty;
    removeNullFromDictionary(empty);
    EXPECT_EQ(empty.size(), 0u);
}

TEST(DAValueUtilities, SerialNumberNeedsAStringOfFourCharacters)
{
    struct Case {
        std::optional<Value> object;
        bool valid;
    };
    // Three characters fail and four pass. 12345 has enough digits but is not a string. The last
    // two cases have 6 and 7 bytes but 3 and 4 characters, so a count of bytes would accept both
    // and fail the test.
    const Case cases[] = {
        {std::nullopt, false}, {Value::null(), false}, {Value(12345), false}, {Value(""), false},
        {Value("ABC"), false}, {Value("ABCD"), true}, {Value("C02XK1ZZJG5H"), true},
        {Value("\xC3\xA9\xC3\xA9\xC3\xA9"), false},   // three characters in six bytes
        {Value("\xC3\xA9\xC3\xA9\xC3\xA9x"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidSerialNumber(c.object), c.valid) << (c.object ? c.object->description() : "none");
}

TEST(DAValueUtilities, NumberOrNullForDoubleNullsOnlyNaN)
{
    const double cases[] = {0.0, -0.0, 1.5, -3e300, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
    for (double d : cases) {
        Value v = numberOrNullForDouble(d);
        // The kind is checked besides the number, because a 0.0 stored as an integer would still
        // compare equal.
        EXPECT_EQ(v.kind(), core::ValueKind::Real) << d;
        EXPECT_EQ(v.doubleValue(), d);
    }
    // NaN needs its own checks: it never equals itself, so the comparison in the loop could not
    // hold for it. Its sign makes no difference.
    EXPECT_TRUE(numberOrNullForDouble(std::nan("")).isNull());
    EXPECT_TRUE(numberOrNullForDouble(-std::numeric_limits<double>::quiet_NaN()).isNull());
}

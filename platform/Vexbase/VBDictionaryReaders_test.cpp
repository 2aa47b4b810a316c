/*
 * Checks the dictionary readers by the two things they give back, the value and the shared failed
 * flag. The tests wrap values in a small dictionary, read them by key and look at both, since
 * false or an empty result alone does not tell why it came. Loops start each case from a flag of
 * false, because a reader can set the flag but not clear it.
 */
#include <Vexbase/VBDictionaryReaders.h>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using core::Array;
using core::Dictionary;
using core::Value;

namespace {

struct NumberCase {
    const char* name;
    Value value;
    bool accepted;
};

}

// With bounds 1 and 10000 both ends pass while 0.999999 and 10000.000001 fail, so the check may
// neither exclude the ends nor round first. Booleans go through the same range: true counts as 1
// and passes, false counts as 0 and falls below the lower bound.
TEST(VBDictionaryReaders, NumbersAreAcceptedWithinInclusiveBoundsOnly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {"lower bound", 1, true},
        {"upper bound", 10000, true},
        {"below", 0, false},
        {"above", 10001, false},
        {"real at bound", 1.0, true},
        {"real just below", 0.999999, false},
        {"real just above", 10000.000001, false},
        {"NaN", nan, false},
        {"infinity", inf, false},
        {"minus infinity", -inf, false},
        {"string digits", "5", false},
        {"boolean true is 1", true, true},
        {"boolean false is 0", false, false},
        {"null", Value::null(), false},
        {"array", Array{1}, false},
        {"huge integer", int64_t(9007199254740993), false},
    };
    for (const auto& c : cases) {
        bool failed = false;
        auto got = vb_numberFromRequiredKey(Dictionary{{"n", c.value}}, "n", 1, 10000, &failed);
        EXPECT_EQ(failed, !c.accepted) << c.name;
        EXPECT_EQ(got.has_value(), c.accepted) << c.name;
        if (got) {
            // Identity catches a reader that converts on the way: 1.0 must not return as the
            // integer 1, nor true as 1.
            EXPECT_TRUE(got->isIdentical(c.value)) << c.name << ": the value comes back as given";
        }
    }
}

// Guards against comparing through double: 2^53 + 1 would round to 9007199254740992.0, equal the
// upper bound and pass. Only an exact comparison sees that it is one too high.
TEST(VBDictionaryReaders, LargeIntegersAreComparedExactlyAtTheBounds)
{
    const int64_t big = 9007199254740993;   // 2^53 + 1: not a double
    bool failed = false;
    EXPECT_TRUE(vb_numberFromRequiredKey(Dictionary{{"n", big}}, "n", 0, 9007199254740992.0, &failed) == std::nullopt);
    EXPECT_TRUE(failed);
}

TEST(VBDictionaryReaders, MissingKeysFailRequiredReadersAndGiveDefaultsOtherwise)
{
    const Dictionary empty;
    bool failed = false;
    EXPECT_EQ(vb_numberFromKey(empty, "n", 0, 3600, 10.0, &failed), Value(10.0));
    // Checked apart from equality, so that a real default has to come back as a real.
    EXPECT_TRUE(vb_numberFromKey(empty, "n", 0, 3600, 10.0, &failed)->isReal());
    EXPECT_TRUE(vb_boolFromKey(empty, "b", true, &failed));
    EXPECT_EQ(vb_dictionaryFromKey(empty, "d", Dictionary{{"k", 1}}, &failed), (Dictionary{{"k", 1}}));
    EXPECT_EQ(vb_arrayFromKey(empty, "a", {VBClass::String}, 2, Array{"109", "288"}, &failed),
              (Array{"109", "288"}));
    EXPECT_FALSE(failed) << "defaults never set the flag";

    // Brings readers with different result types down to one yes or no, so that a single loop can
    // check them.
    struct Required {
        const char* name;
        std::function<bool(bool*)> read;   // true when something was read
    };
    const Required required[] = {
        {"number", [&](bool* f) { return vb_numberFromRequiredKey(empty, "k", 0, 1, f).has_value(); }},
        {"bool", [&](bool* f) { return vb_boolFromRequiredKey(empty, "k", f); }},
        {"string", [&](bool* f) { return vb_stringFromRequiredKey(empty, "k", 10, f).has_value(); }},
        {"string in set", [&](bool* f) { return vb_stringFromRequiredKey(empty, "k", VBStringSet{"a"}, f).has_value(); }},
        {"dictionary", [&](bool* f) { return vb_dictionaryFromRequiredKey(empty, "k", f).has_value(); }},
        {"array", [&](bool* f) { return vb_arrayFromRequiredKey(empty, "k", {VBClass::Number}, 3, f).has_value(); }},
        {"array in set",
         [&](bool* f) { return vb_arrayFromRequiredKey(empty, "k", VBStringSet{"Up"}, 3, f).has_value(); }},
    };
    for (const auto& r : required) {
        // With one flag for all, the first failure would hide a later reader that forgets to set
        // it.
        bool flag = false;
        EXPECT_FALSE(r.read(&flag)) << r.name;
        EXPECT_TRUE(flag) << r.name;
    }
}

TEST(VBDictionaryReaders, BadValuesUnderOptionalKeysSetTheFlagAndGiveNothing)
{
    // Each value is bad for its own reader: 3601 is one over the bound, "yes" is a string, an
    // array stands where a dictionary is read, and "x" is not a number.
    const Dictionary d{{"n", 3601}, {"b", "yes"}, {"d", Array{}}, {"a", Array{1, "x"}}};
    bool failed = false;
    EXPECT_EQ(vb_numberFromKey(d, "n", 0, 3600, 10, &failed), std::nullopt);
    EXPECT_TRUE(failed);
    // Cleared by hand before each further read, otherwise the flag left by the number would
    // satisfy the next check.
    failed = false;
    EXPECT_FALSE(vb_boolFromKey(d, "b", true, &failed)) << "a failed boolean read gives NO, not the default";
    EXPECT_TRUE(failed);
    failed = false;
    EXPECT_EQ(vb_dictionaryFromKey(d, "d", {}, &failed), std::nullopt);
    EXPECT_TRUE(failed);
    failed = false;
    EXPECT_EQ(vb_arrayFromKey(d, "a", {VBClass::Number}, 5, {}, &failed), std::nullopt);
    EXPECT_TRUE(failed);
}

// The order matters: -1 sets the flag, then 5 is read with the flag already true. A reader that
// wrote its own outcome into the flag would lose the earlier failure.
TEST(VBDictionaryReaders, TheSharedFlagIsOnlyEverSet)
{
    const Dictionary d{{"bad", -1}, {"good", 5}};
    bool failed = false;
    vb_numberFromRequiredKey(d, "bad", 0, 10, &failed);
    auto good = vb_numberFromRequiredKey(d, "good", 0, 10, &failed);
    EXPECT_TRUE(failed) << "a later good read does not clear it";
    EXPECT_EQ(good, Value(5)) << "a good read still gives its value after an earlier failure";
    EXPECT_EQ(vb_numberFromRequiredKey(d, "good", 0, 10, nullptr), Value(5)) << "no flag pointer is allowed";
}

// A failed read gives false just as 0 does, so 0 and "YES" return the same answer and only the
// flag separates them.
TEST(VBDictionaryReaders, BooleansTakeNumbers)
{
    struct Case {
        Value value;
        bool result, failed;
    };
    const Case cases[] = {
        {true, true, false}, {false, false, false}, {1, true, false}, {0, false, false},
        {2.5, true, false},  {"YES", false, true},  {Value::null(), false, true},
        {std::numeric_limits<double>::quiet_NaN(), false, true},
    };
    for (const auto& c : cases) {
        bool failed = false;
        EXPECT_EQ(vb_boolFromRequiredKey(Dictionary{{"b", c.value}}, "b", &failed), c.result) << c.value.description();
        EXPECT_EQ(failed, c.failed) << c.value.description();
    }
}

// The limit is inclusive, and the same three characters in six bytes pass at 3 and fail at 2; a
// byte count would refuse both. The number 42 fails although the limit leaves room, since numbers
// are not turned into text.
TEST(VBDictionaryReaders, StringsAreMeasuredInCharacters)
{
    struct Case {
        Value value;
        size_t maxLength;
        bool accepted;
    };
    const Case cases[] = {
        {"#FF00FF", 7, true},
        {"#FF00FF0", 7, false},
        {"", 0, true},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, true},   // three two-byte characters
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, false},
        {"\xF0\x9F\x98\x80", 1, true},            // one four-byte character
        {42, 10, false},
    };
    for (const auto& c : cases) {
        bool failed = false;
        auto got = vb_stringFromRequiredKey(Dictionary{{"s", c.value}}, "s", c.maxLength, &failed);
        EXPECT_EQ(got.has_value(), c.accepted) << c.value.description() << " max " << c.maxLength;
        EXPECT_EQ(failed, !c.accepted) << c.value.description();
    }
    bool failed = false;
    EXPECT_EQ(vb_stringFromRequiredKey(Dictionary{{"s", "Up"}}, "s", VBStringSet{"Up", "Down"}, &failed), "Up");
    EXPECT_EQ(vb_stringFromRequiredKey(Dictionary{{"s", "up"}}, "s", VBStringSet{"Up", "Down"}, &failed), std::nullopt);
    EXPECT_TRUE(failed) << "sets compare exactly, case included";
}

// The key set is an upper limit, not a list of required keys: an empty dictionary passes, and so
// does one with type alone. One unlisted key fails the whole read rather than being dropped from
// the result.
TEST(VBDictionaryReaders, DictionariesCanBeLimitedToKeys)
{
    const VBStringSet allowed{"type", "identifier"};
    struct Case {
        Dictionary value;
        bool accepted;
    };
    const Case cases[] = {
        {Dictionary{}, true},
        {Dictionary{{"type", "Button"}}, true},
        {Dictionary{{"type", "Button"}, {"identifier", "Side"}}, true},
        {Dictionary{{"type", "Button"}, {"other", 1}}, false},
    };
    for (const auto& c : cases) {
        bool failed = false;
        auto got = vb_dictionaryFromRequiredKey(Dictionary{{"p", c.value}}, "p", allowed, &failed);
        EXPECT_EQ(got.has_value(), c.accepted) << c.value.description();
        EXPECT_EQ(failed, !c.accepted) << c.value.description();
    }
}

TEST(VBDictionaryReaders, ArraysCheckLengthElementClassesAndTheValidator)
{
    // Applied to numbers too, so it must let non-strings through or the element 1 would be
    // refused. The type test comes first so that ifString is dereferenced only for a string. This
    // 3 counts characters and is unrelated to the array's maximum length.
    auto shortStrings = [](const Value& v) { return !v.isString() || vb_characterCount(*v.ifString()) <= 3; };
    struct Case {
        const char* name;
        Value value;
        size_t maxLength;
        bool accepted;
    };
    const Case cases[] = {
        {"empty", Array{}, 0, true},
        {"at max length", Array{"a", 1, 2.5}, 3, true},
        {"past max length", Array{"a", 1, 2.5, "b"}, 3, false},
        {"wrong class", Array{"a", Dictionary{}}, 3, false},
        {"NaN element", Array{std::numeric_limits<double>::quiet_NaN()}, 3, false},
        {"validator refuses", Array{"abcd"}, 3, false},
        {"not an array", "abc", 3, false},
    };
    for (const auto& c : cases) {
        bool failed = false;
        auto got = vb_arrayFromRequiredKey(Dictionary{{"a", c.value}}, "a", {VBClass::String, VBClass::Number},
                                           c.maxLength, &failed, shortStrings);
        EXPECT_EQ(got.has_value(), c.accepted) << c.name;
        EXPECT_EQ(failed, !c.accepted) << c.name;
    }

    // Repeats are fine as members, so Up, Down, Up passes, but they still count toward the length.
    const VBStringSet directions{"Up", "Down"};
    struct SetCase {
        Array value;
        bool accepted;
    };
    const SetCase setCases[] = {
        {Array{"Up", "Down", "Up"}, true},
        {Array{"Up", "Left"}, false},
        {Array{"Up", 1}, false},
        {Array{"Up", "Up", "Up", "Up"}, false},   // past the maximum of 3
    };
    for (const auto& c : setCases) {
        bool failed = false;
        auto got = vb_arrayFromRequiredKey(Dictionary{{"a", c.value}}, "a", directions, 3, &failed);
        EXPECT_EQ(got.has_value(), c.accepted) << c.value.description();
        EXPECT_EQ(failed, !c.accepted) << c.value.description();
    }
}

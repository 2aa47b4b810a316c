/*
 * Pins down how values compare, convert and print. Equality looks at content and crosses integer
 * and real, while identity asks for the same underlying object. The dictionary cases fix which key
 * order and which value survive when a key is given twice, changed or removed.
 */
#include <Core/Value.h>
#include <gtest/gtest.h>

using namespace core;

TEST(Value, EqualContainersAreStillTwoObjects)
{
    // The two literals list their keys in opposite order, so the equality check also shows that
    // order does not count.
    Dictionary a{{"phase", 2}, {"name", "suite"}};
    Dictionary b{{"name", "suite"}, {"phase", 2}};
    EXPECT_EQ(Value(a), Value(b));
    EXPECT_FALSE(Value(a).isIdentical(Value(b)));
    Value copy = a;
    // Both sides were wrapped separately from the same dictionary, so identity has to survive the
    // wrapping.
    EXPECT_TRUE(copy.isIdentical(Value(a)));
    Data d1 = Data::fromString("abc"), d2 = Data::fromString("abc");
    EXPECT_EQ(d1, d2);
    EXPECT_FALSE(d1.isIdentical(d2));
}

TEST(Value, KindsStayDistinct)
{
    EXPECT_EQ(Value(1).kind(), ValueKind::Integer);
    EXPECT_EQ(Value(1.0).kind(), ValueKind::Real);
    EXPECT_EQ(Value(true).kind(), ValueKind::Boolean);
    EXPECT_EQ(Value().kind(), ValueKind::Null);
    EXPECT_EQ(Value(1), Value(1.0));   // numerically equal
    EXPECT_NE(Value(true), Value(1));  // a boolean equals only booleans
}

TEST(Value, LenientConversions)
{
    struct Case { Value v; bool b; int64_t i; double d; std::string s; };
    // Text gives its leading number or 0: "42abc" reads as 42, while " yes" reads as 0 and is
    // still true. A real is cut toward zero, and 1e300 is held at INT64_MAX.
    const Case cases[] = {
        {Value(3.7), true, 3, 3.7, "3.7"},
        {Value(int64_t(-2)), true, -2, -2, "-2"},
        {Value(false), false, 0, 0, "0"},
        {Value("42abc"), true, 42, 42, "42abc"},
        {Value(" yes"), true, 0, 0, " yes"},
        {Value("0"), false, 0, 0, "0"},
        {Value(), false, 0, 0, "<null>"},
        {Value(1e300), true, INT64_MAX, 1e300, "1e+300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.boolValue(), c.b) << c.v.description();
        EXPECT_EQ(c.v.integerValue(), c.i) << c.v.description();
        EXPECT_DOUBLE_EQ(c.v.doubleValue(), c.d) << c.v.description();
        EXPECT_EQ(c.v.stringValue(), c.s);
    }
}

TEST(Dictionary, KeepsFirstPositionAndLaterValue)
{
    // The second "a" replaces 1 by 3 but keeps the place before "b", so two entries remain.
    Dictionary d(std::vector<Dictionary::Entry>{{"a", 1}, {"b", 2}, {"a", 3}});
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d.get("a")->integerValue(), 3);
    EXPECT_FALSE(d.get("missing").has_value());

    MutableDictionary m;
    for (int i = 0; i < 100; ++i)
        m.set("k" + std::to_string(i), i);
    // Setting an existing key adds no entry and removing k0 takes one away: 100 - 1 = 99, with k1
    // now in front.
    m.set("k5", "five");
    m.remove("k0");
    Dictionary built = m.build();
    EXPECT_EQ(built.size(), 99u);
    EXPECT_EQ(built.keys().front(), "k1");
    EXPECT_EQ(*built.get("k5"), Value("five"));
    EXPECT_EQ(built.get("k99")->integerValue(), 99);
}

TEST(Value, DescriptionNestsAndQuotes)
{
    // Text with a space is quoted inside a container but printed bare on its own.
    Dictionary d{{"name", "two words"}, {"list", Array{1, "x"}}};
    EXPECT_EQ(d.description(), "{\n    name = \"two words\";\n    list = (\n        1,\n        x\n    );\n}");
    EXPECT_EQ(Value("plain text").description(), "plain text");
}

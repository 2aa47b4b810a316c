/*
 * Pins down the JSON reader and writer from both directions: values that must survive a round
 * trip, exact output text, and input that must fail with a given error code. Several tests walk a
 * table of cases and stream the input or error into the failure message, so a failing row can be
 * told apart. Text that should parse goes through parseOrFail, while text that must be rejected
 * calls Json::parse directly, so that the error's code, wording and position can be examined.
 */
#include <Core/Json.h>
#include <Core/ValueExactness_test.h>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace core;
using core::testing::exactDifference;

namespace {

// Uses EXPECT rather than ASSERT because a fatal assertion cannot return from a function with a
// result. A failure is recorded, the test goes on, and the caller gets whatever parse returned.
Value parseOrFail(std::string_view text, DecodeLimits limits = {})
{
    ErrorPtr error;
    Value v = Json::parse(text, &error, limits);
    EXPECT_EQ(error, nullptr) << text << ": " << (error ? error->description() : "");
    return v;
}

// A depth of 3 gives "[[[]]]": the innermost array is empty, and the text is twice as many bytes
// as the depth.
std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}

TEST(Json, EveryJsonKindRoundTripsExactly)
{
    // Chosen at the edges of each kind. The smallest int64_t has a magnitude one above the
    // largest, so it cannot be read as a positive number and then negated. 0.1 + 0.2 needs 17
    // significant digits to come back as the same double, and 5e-324 is the smallest subnormal.
    const Value cases[] = {
        Value(),
        Value(true),
        Value(false),
        Value(0),
        Value(-1),
        Value(std::numeric_limits<int64_t>::min()),
        Value(std::numeric_limits<int64_t>::max()),
        Value(0.5),
        Value(-0.0),
        Value(3.0),   // a whole real stays a real
        Value(1e300),
        Value(-2.5e-308),
        Value(5e-324),
        Value(0.1 + 0.2),
        Value(""),
        Value("h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80"),
        Value("quote\" back\\ slash/ \x01\x1f\t\n\r\b\f"),
        Value(Array{}),
        Value(Dictionary{}),
        Value(Array{Array{}, Dictionary{}, Array{Array{1, 2.0}}}),
        Value(Dictionary{{"zeta", 1}, {"alpha", Array{"x", Value(), false}},
                         {"mid", Dictionary{{"b", 1.5}, {"a", Dictionary{}}}}}),
    };
    // Compact and pretty output must both read back the same. Key sorting stays off in both, so
    // "zeta" is written before "alpha".
    for (const auto& options : {Json::WriteOptions{}, Json::WriteOptions{true, false}}) {
        for (const Value& v : cases) {
            std::string text = Json::write(v, options);
            Value back = parseOrFail(text);
            EXPECT_EQ(exactDifference(v, back), "") << text;
        }
    }
}

TEST(Json, WritesTheKindsJsonLacks)
{
    struct Case { Value v; std::string text; };
    // The explicit length 4 keeps the leading zero byte, which would otherwise end the string.
    // Malformed UTF-8 is replaced byte by byte, not once per sequence: the cut "\xE2\x9C" gives
    // two U+FFFD. 1e21 gets no ".0", since its exponent already makes it read back as a real.
    const Case cases[] = {
        {Value(Data::fromString(std::string("\0ab\xff", 4))), "\"AGFi/w==\""},
        {Value(Data()), "\"\""},
        {Value(Date::fromTimeIntervalSince1970(1798022151.25)), "\"2026-12-23T10:35:51.250Z\""},
        {Value(std::nan("")), "null"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
        {Value(-std::numeric_limits<double>::infinity()), "null"},
        {Value(100.0), "100.0"},
        {Value(-0.0), "-0.0"},
        {Value(1e21), "1e+21"},
        {Value("bad \xff byte \xC0\xAF"), "\"bad \xEF\xBF\xBD byte \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {Value("truncated \xE2\x9C"), "\"truncated \xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Json::write(c.v), c.text) << c.v.description();
}

TEST(Json, PrettyAndSortedOutput)
{
    Value v = Dictionary{{"b", Array{1, Dictionary{}}}, {"a", Dictionary{{"y", true}, {"x", Array{}}}}};
    EXPECT_EQ(Json::write(v), R"({"b":[1,{}],"a":{"y":true,"x":[]}})");
    // Sorting reaches nested dictionaries too, so "x" comes before "y", while array items keep
    // their order.
    EXPECT_EQ(Json::write(v, {.pretty = false, .sortKeys = true}), R"({"a":{"x":[],"y":true},"b":[1,{}]})");
    // Empty containers stay on one line even when indented.
    EXPECT_EQ(Json::write(v, {.pretty = true, .sortKeys = true}),
              "{\n  \"a\": {\n    \"x\": [],\n    \"y\": true\n  },\n  \"b\": [\n    1,\n    {}\n  ]\n}");
}

TEST(Json, NumbersKeepTheirKind)
{
    struct Case { const char* text; Value expected; };
    // The kind follows from the spelling, not the numeric value: "-0" has no fraction or exponent,
    // so it is the integer 0 and loses its sign, while "-0.0" is a real and keeps it.
    // 9223372036854775808 is one past the largest int64_t and is the first positive whole number
    // to become a real.
    const Case cases[] = {
        {"0", Value(0)},
        {"-0", Value(0)},
        {"-0.0", Value(-0.0)},
        {"7.0", Value(7.0)},
        {"1e2", Value(100.0)},
        {"9223372036854775807", Value(std::numeric_limits<int64_t>::max())},
        {"-9223372036854775808", Value(std::numeric_limits<int64_t>::min())},
        // Beyond the signed range: the nearest real rather than an error or a wrapped integer.
        {"9223372036854775808", Value(9223372036854775808.0)},
        {"18446744073709551615", Value(18446744073709551615.0)},
        {"-9223372036854775809", Value(-9223372036854775809.0)},
        {"123456789012345678901234567890", Value(1.2345678901234568e29)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exactDifference(parseOrFail(c.text), c.expected), "") << c.text;
}

TEST(Json, MalformedTextGivesAnErrorNamingThePosition)
{
    struct Case { std::string text; int64_t code; };
    // The last two rows pass a length because a plain literal would stop at the zero byte: "1\0"
    // would become "1", which is valid JSON. 1e400 is rejected, unlike an oversized whole number,
    // because no finite double can hold it.
    const Case cases[] = {
        {"", Json::SyntaxError},
        {"   ", Json::SyntaxError},
        {"{", Json::SyntaxError},
        {"[1,", Json::SyntaxError},
        {"[1,]", Json::SyntaxError},
        {"[1 2]", Json::SyntaxError},
        {R"({"a" 1})", Json::SyntaxError},
        {R"({"a":})", Json::SyntaxError},
        {R"({"a":1,})", Json::SyntaxError},
        {"{1:2}", Json::SyntaxError},
        {"tru", Json::SyntaxError},
        {"nul", Json::SyntaxError},
        {"NaN", Json::SyntaxError},
        {"Infinity", Json::SyntaxError},
        {"01", Json::SyntaxError},
        {"1.", Json::SyntaxError},
        {".5", Json::SyntaxError},
        {"+1", Json::SyntaxError},
        {"1e", Json::SyntaxError},
        {"1e400", Json::SyntaxError},
        {"-1e400", Json::SyntaxError},
        {"\"abc", Json::SyntaxError},
        {R"("\x")", Json::SyntaxError},
        {R"("\u12")", Json::SyntaxError},
        {R"("\ud800")", Json::SyntaxError},              // lone surrogate
        {R"("\udc00\ud800")", Json::SyntaxError},
        {"\"\xff\"", Json::SyntaxError},                   // not UTF-8
        {"\"\xC0\xAF\"", Json::SyntaxError},               // overlong
        {"\"\xED\xA0\x80\"", Json::SyntaxError},           // encoded surrogate
        {"\"\xF4\x90\x80\x80\"", Json::SyntaxError},       // past U+10FFFF
        {"\"\xE2\x9C\"", Json::SyntaxError},               // cut sequence
        {"{\"\xff\":1}", Json::SyntaxError},               // a key that is not UTF-8
        {"\"tab\tinside\"", Json::SyntaxError},            // raw control character
        {"[1] x", Json::SyntaxError},
        {"{} {}", Json::SyntaxError},
        {"// note\n1", Json::SyntaxError},
        {std::string("[1,\0 2]", 7), Json::SyntaxError},
        {std::string("1\0", 2), Json::SyntaxError},
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        Value v = Json::parse(c.text, &error);
        // Fatal, because the checks below dereference error; the first row without an error ends
        // the whole test.
        ASSERT_NE(error, nullptr) << c.text;
        EXPECT_EQ(error->domain(), "core.json") << c.text;
        EXPECT_EQ(error->code(), c.code) << c.text;
        EXPECT_NE(error->localizedDescription().find("at byte "), std::string::npos) << error->description();
        EXPECT_TRUE(v.isNull()) << c.text;
    }
}

TEST(Json, ErrorPositionPointsAtTheFault)
{
    ErrorPtr error;
    Json::parse("{\"a\":\n 1,\n }", &error);
    ASSERT_NE(error, nullptr);
    // Bytes, lines and columns count from one. The closing brace after the trailing comma has
    // offset 11, hence byte 12, and follows one space on the third line.
    EXPECT_NE(error->localizedDescription().find("byte 12 (line 3, column 2)"), std::string::npos)
        << error->description();
    Json::parse("[1, 2, 1e999]", &error);
    ASSERT_NE(error, nullptr);
    // An out-of-range number is reported at its last digit, byte 12, rather than at its start,
    // byte 8.
    EXPECT_NE(error->localizedDescription().find("byte 12"), std::string::npos) << error->description();
}

TEST(Json, TruncatedDocumentsAllFail)
{
    // The top level has to be a dictionary: each shorter prefix then lacks the final brace. A bare
    // number would not do, since "1" cut from "12" is still a document. The check mark adds
    // prefixes that end inside a multi-byte sequence.
    std::string text = Json::write(Dictionary{{"phase", 2}, {"suite", "Basic \xE2\x9C\x93"},
                                              {"list", Array{1.5, Value(), true, Dictionary{{"k", -3}}}}});
    for (size_t n = 0; n < text.size(); ++n) {
        ErrorPtr error;
        Json::parse(std::string_view(text).substr(0, n), &error);
        EXPECT_NE(error, nullptr) << "prefix of " << n << " bytes: " << text.substr(0, n);
    }
}

TEST(Json, LimitsBoundDepthAndSize)
{
    // The depth limit is inclusive: 64 levels pass and 65 fail below.
    parseOrFail(nestedArrays(64));
    // Depth 3 is two dictionaries and one array; the number inside adds no level.
    parseOrFail(R"({"a":{"b":[1]}})", {.maxBytes = 100, .maxDepth = 3});

    struct Case { std::string text; DecodeLimits limits; int64_t code; };
    // The text with 100000 levels is 200000 bytes, far below the default maxBytes, so depth alone
    // must stop it. An empty container still counts as a level, as in the row with "[]" at level
    // 3.
    const Case cases[] = {
        {nestedArrays(65), {}, Json::TooDeep},
        {nestedArrays(100000), {}, Json::TooDeep},
        {R"({"a":{"b":[1]}})", {.maxBytes = 100, .maxDepth = 2}, Json::TooDeep},
        {R"([{"a":[]}])", {.maxBytes = 100, .maxDepth = 2}, Json::TooDeep},
        {"[1,2]", {.maxBytes = 4, .maxDepth = 64}, Json::TooLarge},
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        Json::parse(c.text, &error, c.limits);
        ASSERT_NE(error, nullptr) << c.text.substr(0, 40);
        EXPECT_EQ(error->code(), c.code) << error->description();
    }
}

TEST(Json, RepeatedKeysAreAnErrorNamingTheKey)
{
    // Thirty distinct keys followed by a second "k17", so that repetition is also caught in a
    // larger object and far from the first occurrence.
    std::string large = "{";
    for (int i = 0; i < 30; ++i)
        large += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    large += "\"k17\":\"again\"}";
    struct Case { std::string text; std::string key; };
    // The values play no part: a repeat is an error even when they differ in kind, and the empty
    // key counts like any other.
    const Case cases[] = {
        {R"({"a": 1, "a": 2})", "a"},
        {R"({"outer": {"timeout": 1, "other": 2, "timeout": 1e300}})", "timeout"},
        {R"([{"x": 1}, {"y": 1, "y": null}])", "y"},
        {large, "k17"},
        {R"({"": 1, "": 2})", ""},
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        Value v = Json::parse(c.text, &error);
        ASSERT_NE(error, nullptr) << c.text;
        EXPECT_EQ(error->code(), Json::DuplicateKey) << error->description();
        EXPECT_NE(error->localizedDescription().find("key \"" + c.key + "\" is repeated"), std::string::npos)
            << error->description();
        EXPECT_TRUE(v.isNull());
    }
    // The same key in different objects is no repetition.
    Value v = parseOrFail(R"({"a": {"a": 1}, "b": {"a": 2}, "c": [{"a": 3}, {"a": 4}]})");
    // Only the outer keys "a", "b" and "c" are counted.
    EXPECT_EQ(v.ifDictionary()->size(), 3u);
}

TEST(Json, Utf8Validation)
{
    struct Case { std::string text; bool valid; };
    // The valid row holds the lowest and highest code points of the two-, three- and four-byte
    // forms, apart from U+07FF's neighbours being split between forms: U+0080, U+07FF, U+0800,
    // U+FFFF, U+10000 and U+10FFFF. The invalid rows sit just outside: E0 9F BF would be an
    // overlong U+07FF, and ED BF BF the surrogate U+DFFF.
    const Case cases[] = {
        {"", true},
        {"plain ascii long enough for the word path", true},
        {"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true},
        {std::string("nul\0inside", 10), true},
        {"\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xBF\xBF", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF5\x80\x80\x80", false},
        {"ascii run of eight then \xE2\x9C", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Json::isValidUtf8(c.text), c.valid) << c.text;
}

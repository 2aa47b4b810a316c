/*
 * Checks how profile JSON becomes registry values, using tables of cases. JSON text goes through
 * the core parser and then fromProfile, with "p" as the name of the root. The tests look at kind,
 * size and raw bytes, at the conversion to core values, and at the message and path of a rejected
 * value.
 */
#include <Core/Json.h>
#include <Hardware/RegistryValue.h>
#include <gtest/gtest.h>

using namespace hw;

namespace {

// A failure of fromProfile leaves here as an exception, which the test of bad values relies on.
// The JSON itself must be well formed even there, or the expectation on `error` fails.
RegistryValue parse(const std::string& json)
{
    core::ErrorPtr error;
    core::Value v = core::Json::parse(json, &error);
    // EXPECT is needed rather than ASSERT, because ASSERT returns without a value and this
    // function has to return one.
    EXPECT_EQ(error, nullptr) << json;
    return RegistryValue::fromProfile(ProfileNode(v, "p"));
}

// Taking ints lets character literals and numbers above 127 stand in one list without casts.
std::vector<uint8_t> bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> out;
    for (int b : list)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

}

TEST(RegistryValue, ProfileValuesKeepTheirKindWidthAndBytes)
{
    struct Case {
        const char* json;
        RegistryValue::Kind kind;
        size_t size;
        std::optional<std::vector<uint8_t>> raw;
    };
    using K = RegistryValue::Kind;
    // Size and raw bytes are separate columns because they can part ways: the euro sign counts as
    // one character but has no Latin-1 byte. For float32, 1.5 is 0x3FC00000, hence 0, 0, 0xC0,
    // 0x3F. The wrapped {"data": 1} shows that "dict" keeps a tag name as an ordinary key.
    const Case cases[] = {
        {R"("lcd")", K::String, 3, bytes({'l', 'c', 'd'})},
        {R"("caf\u00e9")", K::String, 4, bytes({'c', 'a', 'f', 0xE9})},   // Latin-1, one byte per character
        {R"("\u20ac")", K::String, 1, std::nullopt},                     // no 8-bit form
        {R"(true)", K::Boolean, 1, bytes({1})},
        {R"({"bool": false})", K::Boolean, 1, bytes({0})},
        {R"({"uint32": 5})", K::Integer, 4, bytes({5, 0, 0, 0})},
        {R"({"uint8": 255})", K::Integer, 1, bytes({255})},
        {R"({"sint16": -2})", K::Integer, 2, bytes({0xFE, 0xFF})},
        {R"(7)", K::Integer, 8, bytes({7, 0, 0, 0, 0, 0, 0, 0})},
        {R"({"float32": 1.5})", K::Float, 4, bytes({0, 0, 0xC0, 0x3F})},
        {R"({"hex": "6d656e7500"})", K::Data, 5, bytes({'m', 'e', 'n', 'u', 0})},
        {R"({"data": "AAEC"})", K::Data, 3, bytes({0, 1, 2})},
        {R"({"string": "hex"})", K::String, 3, bytes({'h', 'e', 'x'})},
        {R"({"cstring": "als"})", K::Data, 4, bytes({'a', 'l', 's', 0})},
        {R"({"cstrings": ["menu", "up"]})", K::Data, 8, bytes({'m', 'e', 'n', 'u', 0, 'u', 'p', 0})},
        {R"({"MaxCapacity": 300, "CycleCount": {"uint16": 12}})", K::Dictionary, 0, std::nullopt},
        {R"({"dict": {"data": 1}})", K::Dictionary, 0, std::nullopt},
        {R"([1, "a"])", K::Array, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        RegistryValue v = parse(c.json);
        EXPECT_EQ(v.kind(), c.kind) << c.json;
        EXPECT_EQ(v.size(), c.size) << c.json;
        EXPECT_EQ(v.rawBytes(), c.raw) << c.json;
    }
}

TEST(RegistryValue, ConversionToSystemValues)
{
    // Three keys make this a plain dictionary, while the typed objects inside it are still
    // recognised one by one.
    RegistryValue battery = parse(R"({"MaxCapacity": {"uint32": 300}, "Raw": {"hex": "0102"}, "Ok": true})");
    core::Value v = battery.toValue();
    ASSERT_TRUE(v.isDictionary());
    EXPECT_EQ(v.ifDictionary()->get("MaxCapacity")->kind(), core::ValueKind::Integer);
    EXPECT_EQ(v.ifDictionary()->get("MaxCapacity")->integerValue(), 300);
    EXPECT_EQ(v.ifDictionary()->get("Raw")->kind(), core::ValueKind::Data);
    EXPECT_EQ(v.ifDictionary()->get("Ok")->kind(), core::ValueKind::Boolean);
    EXPECT_EQ(parse(R"({"float64": 2.25})").toValue().kind(), core::ValueKind::Real);
    // The width is asked of the registry value, since the core integer checked above no longer
    // carries it.
    EXPECT_EQ(battery.member("MaxCapacity")->width(), 4);
}

TEST(RegistryValue, BadProfileValuesNameTheirPlace)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // The expected path grows with the nesting: the null in {"a": [null]} is reported at p.a[0].
    // The uint8 and sint8 rows sit one step outside their range, at 256 and -129.
    const Case cases[] = {
        {R"({"uint8": 256})", "p.uint8: expected an integer from 0 to 255, found 256"},
        {R"({"uint32": -1})", "p.uint32: expected an integer from 0 to 4294967295, found -1"},
        {R"({"sint8": -129})", "p.sint8: expected an integer from -128 to 127"},
        {R"({"uint16": 1.5})", "p.uint16: expected an integer, found real"},
        {R"({"hex": "abc"})", "p.hex: not valid hexadecimal"},
        {R"({"data": "!!"})", "p.data: not valid base64"},
        {R"({"bool": 1})", "p.bool: expected true or false"},
        {R"({"cstrings": "menu"})", "p.cstrings: expected an array"},
        {R"(null)", "p: expected a registry value, found null"},
        {R"({"a": [null]})", "p.a[0]: expected a registry value, found null"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.json);
            // Reached only when nothing was thrown, so a bad value that gets through fails the
            // test.
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const ProfileFailure& failure) {
            // A substring is enough, so a row may leave out the end of the message, as the sint8
            // one does with the number found.
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos)
                << c.json << " gave " << failure.what();
        }
    }
}

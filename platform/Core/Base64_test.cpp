#include <Core/Base64.h>
#include <gtest/gtest.h>

using namespace core;

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    struct Case { std::string bytes; std::string text; };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe\x01", 4), "AP/+AQ=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(Data::fromString(c.bytes)), c.text);
        auto decoded = Base64::decode(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(decoded->view(), c.bytes) << c.text;
    }
}

TEST(Base64, RefusesTextThatIsNotCanonical)
{
    const char* cases[] = {
        "Zg",        // missing padding
        "Zg=",       // short padding
        "Z===",      // too much padding
        "Zh==",      // bits set past the last byte
        "Zm9=",      // the same with one padding character
        "Zm 9v",     // blank
        "Zm9v\n",    // line break
        "Zm=v",      // padding in the middle
        "Zm9v====",  // a whole group of padding
        "Zm9_",      // URL alphabet
    };
    for (const char* text : cases)
        EXPECT_FALSE(Base64::decode(text).has_value()) << text;
}

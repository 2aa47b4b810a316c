/*
 * Runs a table of inputs and expected outputs through Utf8::repair and Utf8::repaired. Each row
 * checks the repaired text, the changed flag, the validity of the result and that both functions
 * agree.
 */
#include <Core/Json.h>
#include <Core/Utf8.h>
#include <gtest/gtest.h>

using core::Utf8;

TEST(Utf8Repair, InvalidBytesBecomeReplacementCharacters)
{
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    // One replacement is expected per bad byte, so the three bytes of a surrogate give three. The
    // row with a NUL passes its length, since a plain literal would end at the NUL.
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},                        // valid two-byte
        {"\xE2\x82\xAC and \xF0\x9F\x98\x80", "\xE2\x82\xAC and \xF0\x9F\x98\x80"},
        {"caf\xE9 cr\xE8me", "caf" + R + " cr" + R + "me"},    // Latin-1
        {"\x80\xBF", R + R},                                   // stray continuation bytes
        {"\xC0\xAF", R + R},                                   // overlong "/"
        {"\xE0\x80\xAF", R + R + R},                           // overlong three-byte
        {"\xED\xA0\x80", R + R + R},                           // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},                   // past U+10FFFF
        {"\xF5\xFF", R + R},
        {"cut \xE2\x82", "cut " + R + R},                      // cut short at the end
        {"cut \xE2\x82|next", "cut " + R + R + "|next"},
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        bool changed = Utf8::repair(text);
        EXPECT_EQ(text, c.out) << c.in;
        // No row expects a replacement that leaves the text equal, so comparing input with output
        // gives the expected flag.
        EXPECT_EQ(changed, c.in != c.out) << c.in;
        EXPECT_TRUE(core::Json::isValidUtf8(text)) << c.in;
        EXPECT_EQ(Utf8::repaired(c.in), c.out);
    }
}

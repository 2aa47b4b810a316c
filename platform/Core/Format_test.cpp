/*
 * Checks the formatter through tables of format, arguments and expected text, which expectCases
 * runs through formatArgs. The groups cover plain printf behaviour, integer widths, object
 * descriptions, positions and mismatch markers. Two last tests call the variadic format, for
 * output longer than the internal buffer and for the lifetime of temporaries.
 */
#include <Core/Error.h>
#include <Core/Format.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace core;

namespace {

// Gives "%@" a description that is easy to recognise, so a test can tell that the virtual call was
// made.
class Named : public Object {
public:
    explicit Named(std::string name) : m_name(std::move(name)) {}
    std::string description() const override { return "<Named " + m_name + ">"; }

private:
    std::string m_name;
};

struct Case {
    const char* format;
    // Arguments built from named variables only refer to them, so those variables must live until
    // expectCases returns. Ones built from temporaries own their data.
    std::vector<FormatArg> args;
    const char* expected;
};

void expectCases(const std::vector<Case>& cases)
{
    // EXPECT_EQ doesn't stop the loop, so one run reports all failing rows, and the message names
    // the format of each.
    for (const auto& c : cases)
        EXPECT_EQ(formatArgs(c.format, c.args), c.expected) << "format \"" << c.format << "\"";
}

}

TEST(Format, PrintfConversions)
{
    // The halfway values are exact in binary and round to even: 2.5 with "%.0f" gives 2, and 2.25
    // with precision 1 gives 2.2. In "%.02f" the leading zero belongs to the precision number and
    // isn't a flag.
    expectCases({
        {"plain text", {}, "plain text"},
        {"100%%", {}, "100%"},
        {"%d", {42}, "42"},
        {"%d", {-7}, "-7"},
        {"%i", {int64_t(-9000000000)}, "-9000000000"},
        {"%ld", {long(-3)}, "-3"},
        {"%lld", {LLONG_MIN}, "-9223372036854775808"},
        {"%u", {4294967295u}, "4294967295"},
        {"%lu", {size_t(17)}, "17"},
        {"%llx", {int64_t(0x1234abcdef)}, "1234abcdef"},
        {"%x", {255}, "ff"},
        {"%X", {255u}, "FF"},
        {"%#x", {255}, "0xff"},
        {"%o", {8}, "10"},
        {"%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
        {"%+d % d", {5, 5}, "+5  5"},
        {"%3ld ", {long(7)}, "  7 "},
        {"%f", {1.5}, "1.500000"},
        {"%.2f", {3.14159}, "3.14"},
        {"%.02f", {0.5}, "0.50"},
        {"%.0f", {2.5}, "2"},
        {"%8.3f", {-1.0}, "  -1.000"},
        {"%e", {12345.678}, "1.234568e+04"},
        {"%g", {0.0001}, "0.0001"},
        {"%s", {"text"}, "text"},
        {"%s", {std::string("owned")}, "owned"},
        {"%.3s", {"abcdef"}, "abc"},
        {"[%6s][%-6s]", {"ab", "ab"}, "[    ab][ab    ]"},
        {"%s", {static_cast<const char*>(nullptr)}, "(null)"},
        {"%c%c%c%c", {'R', 'e', 'a', 'r'}, "Rear"},
        {"%c", {0x41}, "A"},
        {"%d %d", {true, false}, "1 0"},
        {"%*d", {4, 7}, "   7"},
        {"%-*d|", {3, 7}, "7  |"},
        {"%.*f", {1, 2.25}, "2.2"},
    });
}

// The numbers follow from masking: int16_t(-2) is 0xFFFE, or 65534, and 70000 is 0x11170, whose
// low 16 bits 0x1170 are 4464.
TEST(Format, IntegersKeepTheirOwnWidth)
{
    // A signed value shown unsigned is read at its own width, as a C caller passing that type would see it.
    expectCases({
        {"%x", {-1}, "ffffffff"},
        {"%x", {int8_t(-1)}, "ff"},
        {"%llx", {int64_t(-1)}, "ffffffffffffffff"},
        {"%u", {int16_t(-2)}, "65534"},
        {"%d", {uint32_t(0xFFFFFFFF)}, "-1"},
        {"%hhx", {0x1FF}, "ff"},
        {"%hd", {70000}, "4464"},
        {"%lu", {uint64_t(18446744073709551615ull)}, "18446744073709551615"},
    });
}

TEST(Format, ObjectDescriptions)
{
    auto named = std::make_shared<Named>("crown");
    std::shared_ptr<Named> none;
    Named local("local");
    auto error = Error::create("com.tamber.Outwork", 1, "boom");
    Value number = 12;
    Value real = 0.25;
    Value text = "hello";
    Value list = Array{1, "two"};
    // Taken from the Value itself, so this test requires "%@" to agree with description() without
    // fixing how an array looks. It has to be a named string because the table keeps only its
    // c_str().
    const std::string listText = list.description();
    expectCases({
        {"%@", {named}, "<Named crown>"},
        {"%@", {local}, "<Named local>"},
        {"%@", {&local}, "<Named local>"},
        {"%@", {none}, "(null)"},
        {"%@", {nullptr}, "(null)"},
        {"%@", {std::weak_ptr<Named>()}, "(null)"},
        {"%@", {error}, "Error Domain=com.tamber.Outwork Code=1 \"boom\""},
        {"%@", {number}, "12"},
        {"%@", {real}, "0.25"},
        {"%@", {text}, "hello"},
        {"%@", {list}, listText.c_str()},
        {"%@", {"plain"}, "plain"},
        {"%@", {7}, "7"},
        {"%@", {Date::fromTimeIntervalSince1970(0)}, "1970-01-01T00:00:00Z"},
        {"%10@|", {"ab"}, "        ab|"},
        {"%d", {number}, "12"},
        {"%d", {Value(2.9)}, "2"},
        {"%.1f", {number}, "12.0"},
        {"%s", {text}, "hello"},
        {"[%s%@]", {"a", Value("b")}, "[ab]"},
    });
}

// Positions start at 1 and may repeat or run backwards. "%3$@" with two arguments asks for index
// 2, which is past the end, and gives a marker.
TEST(Format, PositionalArguments)
{
    expectCases({
        {"%2$@ %1$@", {"world", "hello"}, "hello world"},
        {"%1$d-%1$d", {3}, "3-3"},
        {"%2$d of %1$d", {10, 4}, "4 of 10"},
        {"%1$@: %2$.1f", {"t", 1.25}, "t: 1.2"},
        {"%3$@", {1, 2}, "%!@(MISSING)"},
    });
}

// In "%0$d" the 0 is no valid position, so it is read as the zero flag and "$" becomes the
// conversion; the "d" is then plain text. "%l" ends inside the length modifiers, so it has no
// letter to show.
TEST(Format, MismatchesPrintMarkersInsteadOfGarbage)
{
    Value dict = Dictionary{{"a", 1}};
    expectCases({
        {"%d", {"text"}, "%!d(string)"},
        {"%s", {5}, "%!s(int)"},
        {"%s", {1.5}, "%!s(double)"},
        {"%f", {"x"}, "%!f(string)"},
        {"%d", {dict}, "%!d(dictionary)"},
        {"%s", {std::make_shared<Named>("n")}, "%!s(object)"},
        {"%x", {Value("ff")}, "%!x(string)"},
        {"%d and %d", {1}, "1 and %!d(MISSING)"},
        {"%@", {}, "%!@(MISSING)"},
        {"%y", {1}, "%!y(UNKNOWN)"},
        {"end %", {}, "end %!(NOVERB)"},
        {"%l", {}, "%!(NOVERB)"},
        {"%*d", {"wide", 3}, "%!d(BADWIDTH)"},
        {"%99999d|after", {1}, "%!d(BADWIDTH)|after"},
        {"%.99999f", {1.0}, "%!f(BADWIDTH)"},
        {"%0$d", {1}, "%!$(UNKNOWN)d"},
    });
}

TEST(Format, LongOutputIsNotCut)
{
    std::string out = format("%4000d|", 1);
    // 3999 spaces, the digit and the bar make 4001. The length must be right before substr(3995),
    // which throws on a shorter string.
    ASSERT_EQ(out.size(), 4001u);
    EXPECT_EQ(out.substr(3995), "    1|");
    // Text goes through pad and has no length cap; the limit of 4096 is on width and precision
    // only.
    std::string big(10000, 'x');
    EXPECT_EQ(format("<%s>", big), "<" + big + ">");
}

TEST(Format, VariadicFormKeepsArgumentsAlive)
{
    std::string name = "Side";
    EXPECT_EQ(format("%@ pressed %d times at %.1f", name, 3, 0.5), "Side pressed 3 times at 0.5");
    // The temporary is moved into its FormatArg, whereas name above is only referred to. The call
    // without arguments takes the branch that passes a null list.
    EXPECT_EQ(format("%@", std::string("temporary") + " text"), "temporary text");
    EXPECT_EQ(format("no arguments"), "no arguments");
}

/*
 * Checks the parser through its public calls alone: accepted command lines, the exact text of each
 * refusal, help, "--" and the layout of the help block. Most tests share one small option set,
 * while the "--" test builds a parser with no options and exactly one required positional. The
 * messages and the column spacing are compared literally, so rewording either in the parser means
 * changing them here too.
 */
#include <sim/orrin/ArgumentParser.h>

#include <gtest/gtest.h>

using orrin::ArgumentParser;

namespace {

// Covers the three kinds of option: one with a value, a repeatable one and a flag. At most one
// positional is allowed, which the refusal and help cases rely on.
ArgumentParser sessionLike()
{
    return ArgumentParser({{"device", "PROFILE", "watch"}, {"param", "K=V", "one", true}, {"json", "", "as JSON"}}, 0, 1);
}

}

TEST(ArgumentParser, AcceptsValuesFlagsAndRepeats)
{
    std::string error;
    // Mixes the "=" form with the separate form. "ID" follows a flag, so it must stay a positional
    // and not be taken as the flag's value.
    auto parsed = sessionLike().parse({"--device", "compact", "--param=a=1", "--param", "b=2", "--json", "ID"}, &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->value("device"), "compact");
    EXPECT_EQ(parsed->values("param"), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_TRUE(parsed->has("json"));
    EXPECT_EQ(parsed->positionals, std::vector<std::string>{"ID"});
    EXPECT_FALSE(parsed->helpRequested);
}

TEST(ArgumentParser, RefusesBadCommandLinesWithOneLine)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The last case passes the option checks and fails only in the count at the end; the others
    // stop at the offending option.
    const Case cases[] = {
        {{"--colour"}, "unknown option --colour"},
        {{"-x"}, "unknown option -x"},
        {{"--device"}, "--device needs a value (PROFILE)"},
        {{"--device="}, "--device needs a non-empty value (PROFILE)"},
        {{"--device", "a", "--device", "b"}, "--device given more than once"},
        {{"--json=yes"}, "--json takes no value"},
        {{"one", "two"}, "unexpected argument two"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(sessionLike().parse(c.args, &error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(ArgumentParser, HelpWinsOverEverythingElse)
{
    std::string error;
    // "a b c" is over the limit of one positional and passes only because help returns before the
    // count is checked.
    for (auto args : {std::vector<std::string>{"--help"}, {"a", "b", "c", "-h"}, {"--device", "x", "--help"}}) {
        auto parsed = sessionLike().parse(args, &error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_TRUE(parsed->helpRequested);
    }
}

TEST(ArgumentParser, DoubleDashEndsOptionsAndCountsArePositional)
{
    ArgumentParser parser({}, 1, 1);
    std::string error;
    auto parsed = parser.parse({"--", "--not-an-option"}, &error);
    ASSERT_TRUE(parsed) << error;
    // The "--" itself is not kept; if it were, there would be two positionals and the parse would
    // fail.
    EXPECT_EQ(parsed->positionals, std::vector<std::string>{"--not-an-option"});
    EXPECT_FALSE(parser.parse({}, &error));
    // The singular form is used because the minimum is exactly 1.
    EXPECT_EQ(error, "missing argument");
    // A lone "-" is a value, as in "read from stdin".
    EXPECT_TRUE(parser.parse({"-"}, &error));
}

TEST(ArgumentParser, HelpListsEveryOptionAligned)
{
    // "--device PROFILE" is the widest entry at 16 characters, so "--param K=V" at 11 gets 5 + 2 =
    // 7 spaces before its help.
    std::string help = sessionLike().optionsHelp();
    EXPECT_NE(help.find("  --device PROFILE  watch\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  --param K=V       one (may be repeated)\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  --help            show this help\n"), std::string::npos) << help;
}

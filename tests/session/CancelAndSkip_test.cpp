// Tests the host cancels and the wearer skips, in whole sessions: two checks cancelled while they wait (the
// accessory check for a dock that never comes, the Bluetooth scan mid-scan), and each interactive test once
// cancelled two seconds in and once skipped with the crown button and the app's SKIP. Every such run gets no
// status (-901), ends by itself, and the session goes on to its end.
#include <gtest/gtest.h>
#include <tests/support/OrrinRun.h>

using namespace orrintest;

namespace {

// The results table's lines of one test, in order.
std::vector<std::string> resultLines(const std::string& output, const std::string& test)
{
    std::vector<std::string> lines;
    const std::string table = output.substr(std::min(output.size(), output.rfind("\nTEST ")));
    for (size_t at = table.find("\n" + test + " "); at != std::string::npos; at = table.find("\n" + test + " ", at + 1))
        lines.push_back(table.substr(at + 1, table.find('\n', at + 1) - at - 1));
    return lines;
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}

TEST(CancelAndSkip, CancelledAndSkippedTestsGiveNoStatusEndByThemselvesAndTheSessionGoesOn)
{
    auto checks = OrrinRun::start("session-cancel-skip", "checks", {"session"},
                                  {"--device", "watch-regular", "--scenario",
                                   sourceDir() + "/sim/scenarios/cancel-checks.json", "--time-limit", "120"});
    auto interactive = OrrinRun::start("session-cancel-skip", "interactive", {"session"},
                                       {"--device", "watch-regular", "--scenario",
                                        sourceDir() + "/sim/scenarios/cancel-skip.json", "--time-limit", "240"});
    checks->finish(150);
    interactive->finish(270);

    {
        SCOPED_TRACE(checks->output);
        EXPECT_EQ(resultLines(checks->output, "Diagnostic-2532").size(), 1u);
        EXPECT_NE(resultLines(checks->output, "Diagnostic-2532").at(0).find(" 0 "), std::string::npos)
            << "the test before runs as usual";
        for (const char* test : {"Diagnostic-3907", "Diagnostic-4008"}) {
            auto lines = resultLines(checks->output, test);
            ASSERT_EQ(lines.size(), 1u) << test;
            EXPECT_NE(lines[0].find("-901"), std::string::npos) << test;
        }
        EXPECT_NE(checks->output.find("session completed"), std::string::npos);
        const std::string app = checks->log("Checkwell");
        EXPECT_EQ(app.find("did not end after being cancelled"), std::string::npos) << "both end by themselves";
        EXPECT_NE(app.find("Initial Bluetooth power state is ON"), std::string::npos);
        EXPECT_EQ(app.find("Set BT module power: OFF"), std::string::npos) << "a radio found on stays on";
    }
    {
        SCOPED_TRACE(interactive->output);
        for (const char* test : {"Diagnostic-3939", "Diagnostic-3942", "Diagnostic-3905", "Diagnostic-3906",
                                 "Diagnostic-3904", "Diagnostic-3903"}) {
            auto lines = resultLines(interactive->output, test);
            ASSERT_EQ(lines.size(), 2u) << test << ": cancelled, then skipped";
            for (const auto& line : lines)
                EXPECT_NE(line.find("-901"), std::string::npos) << line;
        }
        EXPECT_NE(interactive->output.find("session completed"), std::string::npos);
        const std::string wearer = interactive->log("watchd");
        EXPECT_EQ(count(wearer, "(button): played"), 6u) << "a crown press in each skipped test";
        EXPECT_EQ(count(wearer, "(tap): played"), 6u) << "SKIP found and tapped on each skip alert";
        EXPECT_EQ(interactive->log("Checkwell").find("did not end after being cancelled"), std::string::npos);
    }
}

/*
 * Renders a small table and checks its alignment, wording and durations, then checks the summary
 * line for several sets of rows. The expected titles and meanings come from the real test
 * catalogue, so a change of its texts can fail these tests too.
 */
#include <sim/orrin/ResultsTable.h>

#include <gtest/gtest.h>
#include <sstream>

using orrin::ResultsTable;

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

}

TEST(ResultsTable, OneAlignedRowPerStartedTest)
{
    ResultsTable table;
    table.add({4282, 1, 0.5, "Logs"});
    table.add({3738, -101, 12.25, "Logs"});
    table.add({4001, std::nullopt, std::nullopt, "Logs"});
    auto rows = lines(table.render());
    // One heading and three rows; getline yields no extra line after the final newline.
    ASSERT_EQ(rows.size(), 4u);
    // Searching backwards from position 0 can match only at the start. "Diagnostic-4282" sets the
    // column to 15 characters, so "TEST" is followed by 11 spaces of padding and 2 of separation.
    EXPECT_EQ(rows[0].rfind("TEST             WHAT IT CHECKS", 0), 0u) << rows[0];
    EXPECT_NE(rows[1].find("Diagnostic-4282  system stability (crash-report collection)"), std::string::npos);
    EXPECT_NE(rows[1].find("passed: no crash report matched"), std::string::npos);
    EXPECT_NE(rows[2].find("  -101  no backup at all"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find("     -  no result reported"), std::string::npos) << rows[3];
    // The duration column is right-aligned: every row ends at the same width.
    EXPECT_EQ(rows[1].size(), rows[2].size());
    EXPECT_EQ(rows[1].substr(rows[1].size() - 6), "0.50 s");
    EXPECT_EQ(rows[2].substr(rows[2].size() - 7), "12.25 s");
    EXPECT_EQ(rows[3].back(), '-');
}

TEST(ResultsTable, SummaryCountsPassesFindingsAndMissingResults)
{
    struct Case {
        std::vector<ResultsTable::Row> rows;
        std::string summary;
    };
    // The same status can count differently: 1 is a pass for 4282 but a finding for 3983.
    const Case cases[] = {
        {{}, "0 tests: 0 passed, 0 with findings or failures"},
        {{{4000, 0, 1.0, ""}}, "1 test: 1 passed, 0 with findings or failures"},
        {{{4282, 1, 1.0, ""}, {3983, 1, 1.0, ""}, {3738, -101, 1.0, ""}, {4001, std::nullopt, std::nullopt, ""}},
         "4 tests: 1 passed, 2 with findings or failures, 1 without a result"},
    };
    for (const auto& c : cases) {
        ResultsTable table;
        for (const auto& r : c.rows)
            table.add(r);
        EXPECT_EQ(table.summary(), c.summary);
    }
}

/*
 * Checks the catalogue's static functions against fixed expectations, without a watch or any
 * service. The cases cover the uniqueness of the entries, the order in which a status code finds
 * its meaning, and the one pass code that is not zero. The texts are compared word for word, so
 * rewording a table row that is used here means changing both places.
 */
#include <sim/orrin/TestCatalogue.h>

#include <gtest/gtest.h>
#include <set>

using orrin::TestCatalogue;

TEST(TestCatalogue, KnowsEveryTestOnce)
{
    std::set<int64_t> seen;
    int interactive = 0;
    for (const auto& e : TestCatalogue::entries()) {
        // insert() reports false in its second member when the number was already there, so a
        // duplicate fails with its identifier printed.
        EXPECT_TRUE(seen.insert(e.identifier).second) << e.identifier;
        interactive += e.interactive;
    }
    EXPECT_EQ(seen.size(), 26u);
    EXPECT_EQ(interactive, 8);
    EXPECT_EQ(TestCatalogue::title(3738), "backup history");
    EXPECT_EQ(TestCatalogue::title(12), "test 12");
}

// The cases reach every stage of the lookup.
TEST(TestCatalogue, MeaningsPreferTheTestsOwnCodes)
{
    struct Case {
        int64_t id;
        int64_t status;
        const char* meaning;
    };
    // 9004 is not in the catalogue and so shows the shared rows at work. 4154 with 900 has a row
    // of its own that must win over the shared one, and -2009, -2000 and 2110 test the ends of the
    // number ranges.
    const Case cases[] = {
        {3738, -101, "no backup at all"},
        {3745, -101, "a failed restore beside a successful one"},
        {3738, 0, "a successful backup is known"},
        {4000, 0, "heart-rate samples arrived"},
        {4154, 0, "every orientation held level"},
        {9004, 0, "passed"},
        {4282, 1, "passed: no crash report matched"},
        {3983, 1, "a turn missed: partial-input time-out or CONTINUE"},
        {9004, 1, "failed by the wearer's input or timed out"},
        {4154, 900, "an orientation not held level in time, out of its bounds, or a sample not a number"},
        {3942, 1, "a pressure point missed: partial-input time-out or CONTINUE"},
        {3942, -912, "a target coordinate with a bad cell or colour"},
        {4282, -2009, "archive writer failed (code 1)"},
        {3743, -2000, "archive writer failed (code 10)"},
        {4001, -914, "extension ended without a result"},
        {4001, -917, "extension stopped answering"},
        {4008, 2103, "Bluetooth device callbacks refused"},
        {4008, 2110, "Bluetooth error"},
        {4154, -8, "the test's own failure"},
        {4154, -6, "the sensor's report interval could not be set"},
        {3983, -10000, "no crown optical sensor"},
        {3905, -2, "external power required but not connected, or unplugged during the run"},
        {3905, 1, "touches arrived while the screen was to be left alone"},
        {4154, 77, "the test's own code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestCatalogue::statusMeaning(c.id, c.status), c.meaning) << c.id << " " << c.status;
}

// Status 1 is tried with two tests, since it passes for 4282 only.
TEST(TestCatalogue, PassIsZeroAndTheStabilityChecksNothingMatched)
{
    EXPECT_TRUE(TestCatalogue::isPass(4000, 0));
    EXPECT_TRUE(TestCatalogue::isPass(4282, 1));
    EXPECT_FALSE(TestCatalogue::isPass(3983, 1));
    EXPECT_FALSE(TestCatalogue::isPass(3738, -101));
}

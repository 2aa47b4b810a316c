/*
 * Runs the localization lookup and the placeholder filling against two small tables. The fixture
 * installs the host strings and the app table before each test and clears both afterwards, because
 * they are global and would otherwise leak into other tests. The keys cover an answer from the
 * host, an answer from the app table and no answer at all.
 */
#include <Diagnostics/Shared/Engine/DALocalization.h>
#include <Core/Log.h>
#include <TST/TSTLocalization.h>
#include <gtest/gtest.h>

namespace {

class DALocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSTLocalization::setLocalizedStrings({
            {"SKIP_SUITE", "Skip %@?"},
            {"SAME", "SAME"},
            {"HOSTILE", "%s%n%x %@ %2$@ %1$@ 100%% %"},
            {"POSITIONAL", "%2$@ before %1$@"},
        });
        DASetDefaultStringTable([](const std::string& key) -> std::optional<std::string> {
            if (key == "SAME")
                return std::string("from the app");
            if (key == "APP_ONLY")
                return std::string("app %@");
            return std::nullopt;
        });
    }
    void TearDown() override
    {
        TSTLocalization::setLocalizedStrings({});
        // An empty lookup puts back the state before any table was installed.
        DASetDefaultStringTable(nullptr);
    }
};

}

TEST_F(DALocalizationTest, HostTextThenAppTableThenKey)
{
    EXPECT_EQ(DALocalizedString("SKIP_SUITE"), "Skip %@?");
    EXPECT_EQ(DALocalizedString("SAME"), "from the app");   // a host answer equal to the key is no answer
    EXPECT_EQ(DALocalizedString("APP_ONLY"), "app %@");
    EXPECT_EQ(DALocalizedString("NOWHERE"), "NOWHERE");
}

TEST_F(DALocalizationTest, StringLogsTheLookup)
{
    core::LogCapture capture;
    // The log line shows the host's answer, not the final result: the call returns the key, yet
    // the line reads "(null)" because it is written before the app table is asked.
    DALocalizedString("NOWHERE");
    EXPECT_TRUE(capture.contains("[Localization] [NOWHERE] => [(null)]"));
}

TEST_F(DALocalizationTest, FormatFillsOnlyObjectPlaceholders)
{
    struct Case {
        std::string key;
        std::string expected;
    };
    const Case cases[] = {
        {"SKIP_SUITE", "Skip Suite A?"},
        {"APP_ONLY", "app Suite A"},
        {"NOWHERE", "NOWHERE"},   // no localization: the bare key, arguments unused
        {"POSITIONAL", "two before Suite A"},
        // Host text is never a printf format: other conversions stay as written.
        {"HOSTILE", "%s%n%x Suite A two Suite A 100% %"},
    };
    // Both arguments go to each key, though some texts use one or none. In HOSTILE the plain "%@"
    // takes "Suite A", "%2$@" takes "two" and "%1$@" takes "Suite A" again; "%%" shrinks to one
    // percent sign and the lone one at the end stays.
    for (const auto& c : cases)
        EXPECT_EQ(DALocalizedFormat(c.key, std::string("Suite A"), std::string("two")), c.expected) << c.key;
}

TEST_F(DALocalizationTest, FormatWithAbsentOrMissingArguments)
{
    // A null argument and a missing one print the same. The first call passes one null argument;
    // the second passes none, so index 0 is already past the count.
    EXPECT_EQ(DALocalizedFormat("SKIP_SUITE", nullptr), "Skip (null)?");
    EXPECT_EQ(DALocalizedFormat("SKIP_SUITE"), "Skip (null)?");
}

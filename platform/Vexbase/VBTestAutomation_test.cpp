#include <Core/Json.h>
#include <Vexbase/VBTestAutomation.h>
#include <Vexbase/testing/VBTestRoot.h>

#include <fstream>
#include <gtest/gtest.h>

TEST(VBTestAutomation, RecordsPostsOnlyWhenEnabledWhereScriptsCanReadThem)
{
    VBTestRoot root;
    VBTestAutomation::resetSharedInstance();
    auto automation = VBTestAutomation::sharedInstance();
    EXPECT_EQ(automation, VBTestAutomation::sharedInstance());
    automation->setTestAutomationEnabled(false);
    VBTestAutomation::postInteractiveTestEvent("TapTargetAppeared", {{"x", 1}});
    EXPECT_TRUE(automation->records().empty());

    automation->setTestAutomationEnabled(true);
    VBTestAutomation::postConfiguration({{"numberOfTargets", 5}});
    VBTestAutomation::postInteractiveTestEvent("TapTargetAppeared", {{"x", 12.5}, {"y", 40}});
    auto records = automation->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, "configuration");
    EXPECT_EQ(records[1].name, "TapTargetAppeared");

    std::ifstream file(root.path() + VBTestAutomation::kRecordPath);
    std::vector<core::Dictionary> lines;
    for (std::string line; std::getline(file, line);) {
        core::ErrorPtr error;
        auto value = core::Json::parse(line, &error);
        ASSERT_TRUE(value.isDictionary()) << line;
        lines.push_back(*value.ifDictionary());
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].get("kind"), core::Value("configuration"));
    EXPECT_EQ(lines[0].get("info"), core::Value(core::Dictionary{{"numberOfTargets", 5}}));
    EXPECT_EQ(lines[1].get("name"), core::Value("TapTargetAppeared"));
    EXPECT_EQ(lines[1].get("info"), core::Value(core::Dictionary{{"x", 12.5}, {"y", 40}}));
    VBTestAutomation::resetSharedInstance();
}

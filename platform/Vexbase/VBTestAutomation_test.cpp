/*
 * Checks that posts reach memory and the record file only while automation is on, and that the
 * file is not written through a linked folder. Both tests drop the shared instance before using it
 * and again at the end, so neither flag nor records pass from one test to another.
 */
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
    // Set explicitly, as the environment of the test run may have switched automation on.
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
    // Exactly two lines also prove that the post made while automation was off did not reach the
    // file.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].get("kind"), core::Value("configuration"));
    EXPECT_EQ(lines[0].get("info"), core::Value(core::Dictionary{{"numberOfTargets", 5}}));
    EXPECT_EQ(lines[1].get("name"), core::Value("TapTargetAppeared"));
    EXPECT_EQ(lines[1].get("info"), core::Value(core::Dictionary{{"x", 12.5}, {"y", 40}}));
    VBTestAutomation::resetSharedInstance();
}

TEST(VBTestAutomation, ARecordFolderLinkedOutOfTheRootIsNotWrittenThrough)
{
    VBTestRoot root;
    VBTestRoot outside;   // another folder, not the root of this test
    // Set after both folders exist, so that the record path resolves below the first one and the
    // second lies outside.
    core::WatchPath::setRoot(root.path());
    std::filesystem::create_directories(root.path() + "/var");
    // The link stands at /var/tmp, the folder part of the record path, so making the folder or
    // opening the file has to refuse it.
    std::filesystem::create_directory_symlink(outside.path(), root.path() + "/var/tmp");
    VBTestAutomation::resetSharedInstance();
    auto automation = VBTestAutomation::sharedInstance();
    automation->setTestAutomationEnabled(true);
    VBTestAutomation::postInteractiveTestEvent("TapTargetAppeared", {{"x", 1}});
    EXPECT_EQ(automation->records().size(), 1u) << "the record is kept in the process all the same";
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
    VBTestAutomation::resetSharedInstance();
}

/*
 * Checks, in a temporary watch root, which folder entries count as reports and in what order, and
 * that the list is absent without its folder, when set unavailable, or for a folder outside the
 * root.
 */
#include <Core/TemporaryWatchRoot.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Services/CrashReportList.h>
#include <filesystem>
#include <gtest/gtest.h>

using services::CrashReportList;

TEST(CrashReportList, ListsTheRegularFilesOfTheFolderInNameOrder)
{
    core::TemporaryWatchRoot root;
    std::string folder = CrashReportList::kDefaultWatchFolder;
    // Written out of name order, so creation order cannot pass for sorting; the last name shows
    // that the extension does not matter.
    for (const char* name : {"b.orc", "a.orc", "c.orc.synced"})
        ASSERT_TRUE(core::WatchFileSystem::writeFileAtomically(folder + "/" + name, "{}\n"));
    ASSERT_TRUE(core::WatchFileSystem::makeDirectories(folder + "/Retired"));
    std::string host = *core::WatchPath::hostPath(folder);
    std::filesystem::create_symlink("/etc/hostname", host + "/link.orc");

    auto paths = CrashReportList::create()->submittableLogPaths();
    ASSERT_TRUE(paths);
    std::vector<std::string> expected = {host + "/a.orc", host + "/b.orc", host + "/c.orc.synced"};
    EXPECT_EQ(*paths, expected) << "folders and links are not reports";
}

TEST(CrashReportList, IsUnavailableWithoutItsFolderOrWhenSetSo)
{
    core::TemporaryWatchRoot root;
    auto list = CrashReportList::create();
    core::ErrorPtr error;
    EXPECT_FALSE(list->submittableLogPaths(&error)) << "no crash-report folder on this watch";
    EXPECT_NE(error, nullptr);

    // With the folder present but empty, the optional holds a value and the vector inside it is
    // empty.
    ASSERT_TRUE(core::WatchFileSystem::makeDirectories(CrashReportList::kDefaultWatchFolder));
    ASSERT_TRUE(list->submittableLogPaths());
    EXPECT_TRUE(list->submittableLogPaths()->empty());

    list->setUnavailable(true);
    EXPECT_FALSE(list->submittableLogPaths());

    // Made available again, so the refusal below can come only from the folder.
    list->setUnavailable(false);
    list->setWatchFolder("/../outside");
    EXPECT_FALSE(list->submittableLogPaths()) << "a folder outside the watch root is refused";
}

/*
 * Checks line splitting, numbering, early stop, the length cap and the refusal of paths that are
 * not plain files. Each test builds its files under a fresh VBTestRoot and reads them by host
 * path. The root must outlive the reads, as its destructor removes the folder.
 */
#include <Vexbase/VBTextFile.h>
#include <Vexbase/testing/VBTestRoot.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(VBTextFile, GivesNumberedLinesUntilEnded)
{
    VBTestRoot root;
    auto path = root.writeFile("/tmp/report.orc", "{\"report_type\":109}\r\nVersion: 1.2 (34)\n\nThread 0\nafter");
    std::vector<std::pair<size_t, std::string>> seen;
    ASSERT_TRUE(VBTextFile::initWithFilePath(path).enumerateUsingBlock(
        [&](std::string_view line, VBTextFile::Control& control, size_t number) {
            seen.emplace_back(number, std::string(line));
            if (line.starts_with("Thread"))
                control.end();
        }));
    EXPECT_EQ(seen, (std::vector<std::pair<size_t, std::string>>{
                        {1, "{\"report_type\":109}"}, {2, "Version: 1.2 (34)"}, {3, ""}, {4, "Thread 0"}}));

    // The same file without a stop: the block now also gets what follows "Thread 0".
    seen.clear();
    VBTextFile(path).enumerateUsingBlock(
        [&](std::string_view line, VBTextFile::Control&, size_t number) { seen.emplace_back(number, line); });
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.back(), (std::pair<size_t, std::string>{5, "after"})) << "a last line without its newline";
}

TEST(VBTextFile, MissingFileAndOverlongLines)
{
    VBTestRoot root;
    EXPECT_FALSE(VBTextFile(root.path() + "/nothing").enumerateUsingBlock({}));
    auto path = root.writeFile("/tmp/long", std::string(VBTextFile::kMaxLineLength + 10, 'a') + "\nnext\n");
    std::vector<size_t> lengths;
    VBTextFile(path).enumerateUsingBlock(
        [&](std::string_view line, VBTextFile::Control&, size_t) { lengths.push_back(line.size()); });
    // The 10 surplus bytes do not turn up as a line of their own, and "next" after them is whole.
    EXPECT_EQ(lengths, (std::vector<size_t>{VBTextFile::kMaxLineLength, 4}));
}

TEST(VBTextFile, AFifoOrALinkIsNoTextFileAndNeverBlocks)
{
    VBTestRoot root;
    root.writeFile("/tmp/real.orc", "text\n");
    // The FIFO has no writer, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(root.host("/tmp/fifo.orc").c_str(), 0644), 0);
    std::filesystem::create_symlink("/etc/hostname", root.host("/tmp/link.orc"));
    std::filesystem::create_directory_symlink("/etc", root.host("/tmp/etc"));
    // The last path has its link in a folder on the way, not in the final name.
    for (const char* name : {"/tmp/fifo.orc", "/tmp/link.orc", "/tmp/etc/hostname"}) {
        size_t lines = 0;
        EXPECT_FALSE(VBTextFile(root.path() + name).enumerateUsingBlock(
            [&](std::string_view, VBTextFile::Control&, size_t) { ++lines; }))
            << name;
        EXPECT_EQ(lines, 0u) << name;
    }
    // A regular file in the same folder opens, so the refusals above come from the kind of file.
    EXPECT_TRUE(VBTextFile(root.path() + "/tmp/real.orc").enumerateUsingBlock({}));
}

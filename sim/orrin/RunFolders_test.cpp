/*
 * Runs RunFolders::prepareOut on real folders under /tmp, each test in a temporary directory that
 * is removed again when the test ends. The first test lays out a folder as an earlier run could
 * have left it and checks entry by entry what survives; the second covers a path that does not
 * exist yet and one already taken by a plain file.
 */
#include <sim/orrin/RunFolders.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using orrin::RunFolders;

namespace {

struct Scratch {
    fs::path root;
    Scratch()
    {
        // mkdtemp writes the final name over the X's, so the template must be a writable array,
        // not a pointer to a literal.
        char name[] = "/tmp/orrin-out-XXXXXX";
        root = mkdtemp(name);
    }
    ~Scratch() { fs::remove_all(root); }
    void write(const fs::path& relative) const
    {
        // An ofstream makes no folders, so without this the nested files would silently not be
        // written.
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "earlier run";
    }
};

}

// A reused out folder keeps only what this run writes: an earlier run's pictures and logs go, the rest stays.
TEST(RunFolders, AReusedOutFolderLosesTheEarlierRunsPicturesAndLogsOnly)
{
    Scratch scratch;
    const fs::path out = scratch.root / "run";
    for (auto f : {"screenshots/001-Checkwell.png", "screenshots/notes.txt", "logs/Checkwell.log", "logs/keep.json",
                   "report.json", "mine.png", "mine.log"})
        scratch.write(out / f);
    // A folder named like a picture: it has to survive, so the extension alone cannot decide what
    // goes.
    fs::create_directories(out / "screenshots/album.png");
    scratch.write("elsewhere/picture.png");
    fs::create_symlink(scratch.root / "elsewhere/picture.png", out / "screenshots/linked.png");

    std::string error;
    auto folders = RunFolders::prepareOut(out.string(), &error);
    ASSERT_TRUE(folders) << error;
    // The answer is the canonical path, which differs from `out` where /tmp is itself a link.
    EXPECT_EQ(folders->out, fs::canonical(out).string());
    EXPECT_EQ(folders->screenshots, folders->out + "/screenshots");
    EXPECT_EQ(folders->logs, folders->out + "/logs");

    struct Expect {
        const char* path;
        bool present;
    };
    const Expect expected[] = {
        {"screenshots/001-Checkwell.png", false}, {"screenshots/linked.png", false}, {"logs/Checkwell.log", false},
        {"screenshots/notes.txt", true},          {"screenshots/album.png", true},   {"logs/keep.json", true},
        {"report.json", true},                    {"mine.png", true},                {"mine.log", true},
    };
    // symlink_status looks at the entry itself, so a link left behind would count as present even
    // with its target gone.
    for (const auto& e : expected)
        EXPECT_EQ(fs::exists(fs::symlink_status(out / e.path)), e.present) << e.path;
    // A link is removed as a link: what it pointed at is not this run's to delete.
    EXPECT_TRUE(fs::exists(scratch.root / "elsewhere/picture.png"));
}

TEST(RunFolders, ANewOutFolderIsMadeAndAFileInTheWayIsAnError)
{
    Scratch scratch;
    auto made = RunFolders::prepareOut((scratch.root / "a/b/c").string(), nullptr);
    ASSERT_TRUE(made);
    EXPECT_TRUE(fs::is_directory(made->screenshots));
    EXPECT_TRUE(fs::is_directory(made->logs));

    scratch.write("file");
    std::string error;
    EXPECT_FALSE(RunFolders::prepareOut((scratch.root / "file").string(), &error));
    EXPECT_NE(error.find("cannot make the out folder"), std::string::npos) << error;
}

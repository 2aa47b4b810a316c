/*
 * Runs prepare against real folders under /tmp and looks at what ends up in the root. Each test
 * gets its own scratch folder with three seed files for one profile, and a root path beside them
 * that does not exist yet. Tests about reuse create the root by writing into it before they call
 * prepare. The cases cover fresh and reused roots, profiles without seeds, names that are not
 * plain, links, and a root that is a file.
 */
#include <sim/orrin/WatchRootSeeder.h>

#include <Core/WatchPath.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using orrin::WatchRootSeeder;

namespace {

// A private scratch folder with a seeds tree for the profile "watch-test".
class SeederTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/orrin-seeder-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_scratch = name;
        // These three files are the count that the filesSeeded check expects, so adding a seed
        // here changes that number.
        write(seeds() / "var/logs/general.log", "141 crash line\n");
        write(seeds() / "var/mobile/Library/Logs/CrashReports/App-2026.ips", "{}");
        write(seeds() / "var/mobile/Library/Preferences/com.tamber.Diagnostics.json", "{\"MinimumFreeSystemSpace\": 1}");
    }
    void TearDown() override
    {
        // prepare leaves WatchPath pointing into the scratch folder, so the root is unset before
        // that folder goes and the next test starts without it.
        core::WatchPath::setRoot(std::nullopt);
        fs::remove_all(m_scratch);
    }

    fs::path seeds() const { return m_scratch / "seeds" / "watch-test"; }
    fs::path root() const { return m_scratch / "root"; }
    // Makes missing parent folders, so writing below root() also creates the root and turns the
    // next prepare into a reuse.
    static void write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path m_scratch;
};

}

TEST_F(SeederTest, MakesAPrivateRootAndCopiesEverySeedDatedBySeeding)
{
    // The seed is dated 30 days back. The copy must be newer than 29 days after that, which means
    // dated within about the last day, so a copy that kept the seed's own date would fail.
    auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    fs::last_write_time(seeds() / "var/logs/general.log", when);

    std::string error;
    auto summary = WatchRootSeeder((m_scratch / "seeds").string(), "watch-test").prepare(root().string(), &error);
    ASSERT_TRUE(summary) << error;
    EXPECT_FALSE(summary->reused);
    EXPECT_EQ(summary->filesSeeded, 3);
    EXPECT_EQ(summary->root, fs::canonical(root()).string());
    // Only the owner's bits may be set, matching the 0700 that makeRoot passes to mkdir.
    EXPECT_EQ(fs::status(root()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(read(root() / "var/logs/general.log"), "141 crash line\n");
    EXPECT_EQ(read(root() / "var/mobile/Library/Preferences/com.tamber.Diagnostics.json"), "{\"MinimumFreeSystemSpace\": 1}");
    EXPECT_GT(fs::last_write_time(root() / "var/logs/general.log"), when + std::chrono::hours(24 * 29));
}

TEST_F(SeederTest, AReusedRootKeepsItsFilesButLosesTheLastSessionsState)
{
    write(root() / "var/db/checkwelld/state.json", "{\"phase\": 4}");
    write(root() / "var/run/com.tamber.servicehost.socket", "");
    // This path has a seed, so its contents must be replaced. notes.txt below has none and must
    // survive.
    write(root() / "var/logs/general.log", "old contents");
    write(root() / "var/mobile/notes.txt", "the wearer's own");

    std::string error;
    auto summary = WatchRootSeeder((m_scratch / "seeds").string(), "watch-test").prepare(root().string(), &error);
    ASSERT_TRUE(summary) << error;
    EXPECT_TRUE(summary->reused);
    EXPECT_FALSE(fs::exists(root() / "var/db/checkwelld/state.json"));
    EXPECT_FALSE(fs::exists(root() / "var/run/com.tamber.servicehost.socket"));
    EXPECT_EQ(read(root() / "var/logs/general.log"), "141 crash line\n");
    EXPECT_EQ(read(root() / "var/mobile/notes.txt"), "the wearer's own");
}

TEST_F(SeederTest, AProfileWithoutSeedsGivesAnEmptyRoot)
{
    std::string error;
    auto summary = WatchRootSeeder((m_scratch / "seeds").string(), "watch-other").prepare(root().string(), &error);
    ASSERT_TRUE(summary) << error;
    // A missing seed folder is a success with nothing copied, not an error.
    EXPECT_EQ(summary->filesSeeded, 0);
    EXPECT_TRUE(summary->seedFolder.empty());
}

TEST_F(SeederTest, OnlyAPlainProfileNamePicksASeedFolder)
{
    // The folder above the seeds holds files too: a name that climbs to it must not seed them.
    write(m_scratch / "seeds" / "stray.txt", "not a seed");
    // Names with a leading dot fail on their first character, the other two on the slash. An
    // absolute name matters because joining it to a path with the / operator drops the left side
    // altogether.
    for (const char* name : {"..", ".", "...", "../seeds", "watch-test/..", "/watch-test", ".hidden"}) {
        std::string error;
        // Each name starts without a root, so nothing carries over from the pass before.
        fs::remove_all(root());
        auto summary = WatchRootSeeder((m_scratch / "seeds" / "x").string(), name).prepare(root().string(), &error);
        ASSERT_TRUE(summary) << name << ": " << error;
        EXPECT_EQ(summary->filesSeeded, 0) << name;
        EXPECT_TRUE(summary->seedFolder.empty()) << name << ": " << summary->seedFolder;
        EXPECT_FALSE(WatchRootSeeder::isPlainName(name)) << name;
    }
    // An underscore, a digit and a dot that is not first are all allowed.
    EXPECT_TRUE(WatchRootSeeder::isPlainName("watch-regular"));
    EXPECT_TRUE(WatchRootSeeder::isPlainName("watch_2.v1"));
}

TEST_F(SeederTest, NeverWritesOutsideTheRoot)
{
    // A link in the seeds is not followed; a link in a reused root that leads out is refused.
    fs::create_directories(m_scratch / "outside");
    write(m_scratch / "secret.txt", "keep");
    fs::create_symlink(m_scratch / "secret.txt", seeds() / "var/logs/linked.log");
    fs::create_directories(root() / "var/mobile/Library");
    // The App-2026.ips seed belongs under Library/Logs, so copying it would have to pass through
    // this link.
    fs::create_directory_symlink(m_scratch / "outside", root() / "var/mobile/Library/Logs");

    std::string error;
    auto summary = WatchRootSeeder((m_scratch / "seeds").string(), "watch-test").prepare(root().string(), &error);
    EXPECT_FALSE(summary);
    // The message carries the watch path, not the host path the link leads to.
    EXPECT_NE(error.find("/var/mobile/Library/Logs/CrashReports/App-2026.ips"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(m_scratch / "outside"));
    // Holds in whatever order the seeds are visited, since a link is skipped whether it comes
    // before or after the refused copy.
    EXPECT_FALSE(fs::exists(root() / "var/logs/linked.log"));
}

TEST_F(SeederTest, ARootThatIsAFileIsRefused)
{
    write(root(), "not a folder");
    std::string error;
    // makeRoot refuses the file before WatchPath is given a root, so nothing is removed or seeded.
    EXPECT_FALSE(WatchRootSeeder((m_scratch / "seeds").string(), "watch-test").prepare(root().string(), &error));
    EXPECT_EQ(error, "watch root " + root().string() + " is not a folder");
}

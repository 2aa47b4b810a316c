/*
 * Tests path mapping, temporary files, atomic writes, removal, dates, the default root and UUID
 * text against a real folder tree. Most cases use a fixture that holds a temporary watch root, lay
 * out files and links in it, and then compare what the calls answer with what is on disk. The
 * default root test works without that fixture and swaps environment variables, which it restores
 * at the end. The last suite extends the fixture with a folder outside the root and a link to it,
 * and runs under both path resolvers.
 */
#include <Core/TemporaryWatchRoot.h>
#include <Core/Uuid.h>
#include <Core/WatchFileOpener.h>
#include <Core/WatchFileSystem.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace core;

namespace {

class WatchFiles : public ::testing::Test {
protected:
    TemporaryWatchRoot root;
    const std::string& host() const { return root.hostPath(); }

    // Takes a watch path with its leading slash, not a host path; makeDirectories does the
    // mapping.
    void makeHostDirs(const std::string& relative) { ASSERT_TRUE(WatchFileSystem::makeDirectories(relative)); }
    void link(const std::string& target, const std::string& watchLink)
    {
        ASSERT_EQ(::symlink(target.c_str(), (host() + watchLink).c_str()), 0) << watchLink;
    }
    // lstat reports on a link itself rather than its target, and the mask keeps the setuid, setgid
    // and sticky bits beside the permissions, so a stray one would fail the comparison.
    mode_t modeOf(const std::string& hostPath)
    {
        struct stat st;
        EXPECT_EQ(::lstat(hostPath.c_str(), &st), 0) << hostPath;
        return st.st_mode & 07777;
    }
};

}

TEST_F(WatchFiles, MappingNormalizesAndRefusesEscapes)
{
    struct Case {
        std::string path;
        std::optional<std::string> expected;   // relative to the root; absent: refused
    };
    // An expected "" stands for the root itself: /tmp/.. ends exactly there and is allowed, while
    // /.. goes one level further and is refused. The last path is built with an explicit length of
    // 8 to keep its NUL byte; as a plain C string it would end at /tmp/a, which is a valid path.
    const Case cases[] = {
        {"/var/mobile/Library/Preferences/a.json", "/var/mobile/Library/Preferences/a.json"},
        {"/var//mobile/./Library/", "/var/mobile/Library"},
        {"/", ""},
        {"//", ""},
        {"/tmp/a/b/../c", "/tmp/a/c"},
        {"/tmp/..", ""},
        {"/..", std::nullopt},
        {"/tmp/../..", std::nullopt},
        {"/a/../../etc/passwd", std::nullopt},
        {"var/log", std::nullopt},
        {"./var", std::nullopt},
        {"", std::nullopt},
        {std::string("/tmp/a\0b", 8), std::nullopt},
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        auto mapped = WatchPath::hostPath(c.path, &error);
        if (c.expected) {
            ASSERT_TRUE(mapped) << c.path << ": " << (error ? error->description() : "");
            EXPECT_EQ(*mapped, host() + *c.expected) << c.path;
        } else {
            EXPECT_FALSE(mapped) << c.path << " mapped to " << mapped.value_or("");
            ASSERT_TRUE(error) << c.path;
            EXPECT_EQ(error->domain(), WatchPath::kErrorDomain);
        }
    }
}

TEST_F(WatchFiles, SymbolicLinksMayNotLeadOutside)
{
    makeHostDirs("/var/data");
    makeHostDirs("/tmp/inner");
    link("/etc", "/var/etc");                          // absolute, outside
    link("../../..", "/var/data/up");                  // relative, climbs out
    link("../tmp", "/var/tmpdir");                     // relative, inside
    link(host() + "/tmp/inner", "/var/absinside");     // absolute, inside
    link("hop2", "/var/hop1");                         // a chain that ends outside
    link("/usr", "/var/hop2");
    link("loopB", "/var/loopA");
    link("loopA", "/var/loopB");
    link("missing/target", "/var/dangling");           // inside, not there yet
    link("..", "/parent");                             // the root's parent
    struct Case {
        const char* path;
        std::optional<std::string> expected;
        int code;   // errno of a refusal
    };
    // Mapping accepts links that stay inside the root, unlike WatchFileOpener, which refuses them
    // all. Escapes give EPERM wherever they show up: hop1 leads to hop2 in the same folder, and
    // that leads to /usr. From /var/data the link up climbs to /var, to the root and then above
    // it. loopA and loopB point at each other and end in ELOOP.
    const Case cases[] = {
        {"/var/etc/passwd", std::nullopt, EPERM},
        {"/var/etc", std::nullopt, EPERM},
        {"/var/data/up/x", std::nullopt, EPERM},
        {"/var/data/up", std::nullopt, EPERM},
        {"/var/tmpdir/file", "/tmp/file", 0},
        {"/var/absinside/f", "/tmp/inner/f", 0},
        {"/var/tmpdir/inner/../x", "/tmp/x", 0},   // ".." is taken lexically, then the link
        {"/var/hop1/bin", std::nullopt, EPERM},
        {"/var/loopA/x", std::nullopt, ELOOP},
        {"/var/dangling", "/var/dangling", 0},           // the link itself, which stays inside
        {"/parent/x", std::nullopt, EPERM},
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        auto mapped = WatchPath::hostPath(c.path, &error);
        if (c.expected) {
            ASSERT_TRUE(mapped) << c.path << ": " << (error ? error->description() : "");
            EXPECT_EQ(*mapped, host() + *c.expected) << c.path;
        } else {
            EXPECT_FALSE(mapped) << c.path << " mapped to " << mapped.value_or("");
            ASSERT_TRUE(error) << c.path;
            EXPECT_EQ(error->code(), c.code) << c.path << ": " << error->description();
        }
    }
}

TEST_F(WatchFiles, HostPathsMapBackToWatchPaths)
{
    EXPECT_EQ(WatchPath::watchPath(host()), "/");
    EXPECT_EQ(WatchPath::watchPath(host() + "/var/log/x.log"), "/var/log/x.log");
    EXPECT_EQ(WatchPath::watchPath(host() + "x"), std::nullopt);   // a sibling with the same prefix
    EXPECT_EQ(WatchPath::watchPath("/etc/passwd"), std::nullopt);
}

TEST_F(WatchFiles, TemporaryFilesArePrivateAndUnpredictable)
{
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        ErrorPtr error;
        auto file = TempFiles::makeFile("/tmp/work", "com.tamber.systemstability.XXXXXXXX", ".tar.gz", &error);
        ASSERT_TRUE(file) << error->description();
        EXPECT_TRUE(file->fd.valid());
        EXPECT_EQ(modeOf(file->hostPath), 0600u);
        std::string name = file->watchPath.substr(std::string("/tmp/work/").size());
        // Each X is replaced by one character, so the finished name is exactly as long as template
        // and suffix together. The checks below pin the fixed parts at both ends, the last 7
        // characters being .tar.gz.
        ASSERT_EQ(name.size(), std::string("com.tamber.systemstability.XXXXXXXX.tar.gz").size()) << name;
        EXPECT_EQ(name.rfind("com.tamber.systemstability.", 0), 0u);
        EXPECT_EQ(name.substr(name.size() - 7), ".tar.gz");
        EXPECT_EQ(name.find("XXXX"), std::string::npos) << name;
        // The two paths in the result must name the same file, so mapping one has to give the
        // other.
        EXPECT_EQ(*WatchPath::hostPath(file->watchPath), file->hostPath);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u);

    auto folder = TempFiles::makeDirectory("/tmp", "com.tamber.behaviorscan.XXXXXXXX");
    ASSERT_TRUE(folder);
    EXPECT_EQ(modeOf(*WatchPath::hostPath(*folder)), 0700u);
    EXPECT_TRUE(WatchFileSystem::isDirectory(*folder));
}

TEST_F(WatchFiles, BadTemplatesAreRefused)
{
    // The first has five X's, one fewer than the ok.XXXXXX used further down; the second and the
    // last have no placeholder; the other two contain a slash and would name something outside the
    // given folder or in a subfolder.
    for (const char* bad : {"name.XXXXX", "no-placeholder", "../escape.XXXXXXXX", "a/b.XXXXXXXX", ""}) {
        ErrorPtr error;
        EXPECT_FALSE(TempFiles::makeFile("/tmp", bad, "", &error)) << bad;
        ASSERT_TRUE(error) << bad;
        EXPECT_EQ(error->code(), EINVAL) << bad;
        EXPECT_FALSE(TempFiles::makeDirectory("/tmp", bad)) << bad;
    }
    ErrorPtr error;
    // The template is fine here; it is the suffix that would lead the name out of the folder.
    EXPECT_FALSE(TempFiles::makeFile("/tmp", "ok.XXXXXX", "/../x", &error));
}

TEST_F(WatchFiles, AtomicWriteThenRead)
{
    ASSERT_TRUE(WatchFileSystem::writeFileAtomically("/var/mobile/notes/a.txt", "first"));
    // Replaces the contents and the mode together, because the renamed file is a new one that
    // brings its own 0600 instead of inheriting 0644 from the old.
    ASSERT_TRUE(WatchFileSystem::writeFileAtomically("/var/mobile/notes/a.txt", "second", 0600));
    EXPECT_EQ(WatchFileSystem::readFile("/var/mobile/notes/a.txt"), "second");
    EXPECT_EQ(modeOf(host() + "/var/mobile/notes/a.txt"), 0600u);
    EXPECT_EQ(WatchFileSystem::fileSize("/var/mobile/notes/a.txt"), 6u);
    // No temporary file is left beside the target.
    EXPECT_EQ(WatchFileSystem::listDirectory("/var/mobile/notes"), std::vector<std::string>{"a.txt"});

    ErrorPtr error;
    EXPECT_FALSE(WatchFileSystem::readFile("/var/mobile/notes/a.txt", &error, 3));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), EFBIG);
    EXPECT_FALSE(WatchFileSystem::readFile("/var/mobile/notes/none", &error));
    EXPECT_EQ(error->code(), ENOENT);
    // The write answers EINVAL for a path it can't normalize, where makeDirectories would answer
    // EPERM, so the code shows that the path was refused before any folder was tried.
    EXPECT_FALSE(WatchFileSystem::writeFileAtomically("/../outside.txt", "x", 0644, &error));
    EXPECT_EQ(error->code(), EINVAL);
}

TEST_F(WatchFiles, RemoveTreeDoesNotFollowLinks)
{
    // A folder outside the tree that a link inside points at must survive.
    ASSERT_TRUE(WatchFileSystem::writeFileAtomically("/keep/precious.txt", "data"));
    ASSERT_TRUE(WatchFileSystem::writeFileAtomically("/tree/a/b/file.txt", "x"));
    // Both links point at things inside the root, so mapping alone would let them through; what
    // keeps /keep whole is that removal unlinks a link and doesn't enter it.
    link(host() + "/keep", "/tree/a/link");
    link(host() + "/keep/precious.txt", "/tree/filelink");
    ASSERT_TRUE(WatchFileSystem::removeTree("/tree"));
    EXPECT_FALSE(WatchFileSystem::exists("/tree"));
    EXPECT_EQ(WatchFileSystem::readFile("/keep/precious.txt"), "data");
    EXPECT_TRUE(WatchFileSystem::removeTree("/tree"));   // already gone is fine
    ErrorPtr error;
    EXPECT_FALSE(WatchFileSystem::removeTree("/", &error));
    EXPECT_TRUE(WatchFileSystem::exists("/keep"));
}

TEST_F(WatchFiles, FileDatesComeFromTheFile)
{
    ASSERT_TRUE(WatchFileSystem::writeFileAtomically("/var/log/x.log", "line\n"));
    // The first entry is the access time and the second the modification time. The half second
    // checks that nanoseconds survive the conversion to 1700000123.5.
    struct timespec times[2] = {{1700000000, 0}, {1700000123, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (host() + "/var/log/x.log").c_str(), times, 0), 0);
    auto dates = WatchFileSystem::fileDates("/var/log/x.log");
    ASSERT_TRUE(dates);
    EXPECT_DOUBLE_EQ(dates->modified.timeIntervalSince1970(), 1700000123.5);
    // utimensat can set neither the birth time nor the status change time, so no exact value can
    // be expected for the creation date.
    EXPECT_GT(dates->created.timeIntervalSince1970(), 0);
    ErrorPtr error;
    EXPECT_FALSE(WatchFileSystem::fileDates("/var/log/none", &error));
    EXPECT_EQ(error->code(), ENOENT);
}

TEST(WatchRoot, DefaultRootIsPrivateToTheUser)
{
    const char* previousRoot = std::getenv("ORRIN_ROOT");
    // Copied into a string because the pointer from getenv may no longer be valid once the
    // environment is changed below.
    std::optional<std::string> savedRoot = previousRoot ? std::optional<std::string>(previousRoot) : std::nullopt;
    const char* previousTmp = std::getenv("TMPDIR");
    std::optional<std::string> savedTmp = previousTmp ? std::optional<std::string>(previousTmp) : std::nullopt;

    auto base = TempFiles::makeHostDirectory("/tmp", "orrin-default-root-test.XXXXXXXX");
    ASSERT_TRUE(base);
    ::unsetenv("ORRIN_ROOT");
    ::setenv("TMPDIR", base->c_str(), 1);
    // Drops the root set so far, so that the next call works it out from the environment just
    // prepared. For user id 1000 that is orrin-root-1000 in the new base folder.
    WatchPath::setRoot(std::nullopt);

    std::string expected = *base + "/orrin-root-" + std::to_string(::getuid());
    auto made = WatchPath::root();
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, expected);
    struct stat st;
    ASSERT_EQ(::stat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // One that others may write into is refused.
    ASSERT_EQ(::chmod(expected.c_str(), 0777), 0);
    // Reset again so that the folder is examined afresh with its new mode; hostPath must then fail
    // too, as it has no root to map into.
    WatchPath::setRoot(std::nullopt);
    ErrorPtr error;
    EXPECT_FALSE(WatchPath::root(&error));
    ASSERT_TRUE(error);
    EXPECT_FALSE(WatchPath::hostPath("/var/log"));

    // Works although no watch root is usable at this point, because removeHostTree takes a host
    // path and does no mapping.
    WatchFileSystem::removeHostTree(*base);
    // No else is needed, since the variable was unset above. The environment has to be back in
    // place before the root is reset for the tests that follow.
    if (savedRoot)
        ::setenv("ORRIN_ROOT", savedRoot->c_str(), 1);
    if (savedTmp)
        ::setenv("TMPDIR", savedTmp->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    WatchPath::setRoot(std::nullopt);
}

TEST(Uuid, RandomVersionFourText)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string id = Uuid::generate();
        ASSERT_TRUE(Uuid::isValidText(id)) << id;
        // In the 8-4-4-4-12 layout, index 14 opens the third group and holds the version digit.
        // Index 19 opens the fourth, where the variant bits allow just 8, 9, A or B.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;
        for (char c : id)
            EXPECT_FALSE(c >= 'a' && c <= 'f') << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50u);
    // The last two are 36 characters long like a real one, so a length check alone would pass
    // them: one ends in G, which is no hex digit, and the other lacks the first hyphen and makes
    // up for it with an extra digit.
    for (const char* bad : {"", "1234", "123E4567-E89B-12D3-A456-42661417400G", "123E4567E89B-12D3-A456-4266141740000"})
        EXPECT_FALSE(Uuid::isValidText(bad)) << bad;
}

namespace {

// A link planted in the watch root to a folder outside it, under each resolver (openat2 and the walk).
class PlantedLinkOut : public WatchFiles, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        WatchFileOpener::setUseComponentWalk(GetParam());
        const char* tmp = std::getenv("TMPDIR");
        auto made = TempFiles::makeHostDirectory(tmp && *tmp ? tmp : "/tmp", "orrin-outside.XXXXXXXX");
        ASSERT_TRUE(made);
        outside = *made;
        // With sub really there, paths such as /tmp/esc/sub/f.txt would work if the link were
        // followed, so a failure can't be put down to a missing folder.
        ASSERT_EQ(::mkdir((outside + "/sub").c_str(), 0755), 0);
        makeHostDirs("/tmp");
        link(outside, "/tmp/esc");
    }
    void TearDown() override
    {
        WatchFileOpener::setUseComponentWalk(false);
        WatchFileSystem::removeHostTree(outside);
    }
    // What the outside folder holds besides "sub", which the test made.
    std::vector<std::string> madeOutside()
    {
        std::vector<std::string> names;
        // Looks in these two folders without descending further, which is enough: anything made
        // deeper would need a new folder in one of them, and that would be listed.
        for (const auto& folder : {outside, outside + "/sub"})
            if (DIR* dir = ::opendir(folder.c_str())) {
                while (dirent* entry = ::readdir(dir)) {
                    std::string name = entry->d_name;
                    if (name != "." && name != ".." && name != "sub")
                        names.push_back(name);
                }
                ::closedir(dir);
            }
        return names;
    }

    std::string outside;
};

}

TEST_P(PlantedLinkOut, NothingIsMadeOrWrittenThroughIt)
{
    // Every way of making a folder or a file, by watch path and by host path, the link as the folder itself
    // or on the way to it.
    struct Case {
        const char* name;
        std::function<bool()> make;
    };
    const std::string esc = host() + "/tmp/esc";
    const Case cases[] = {
        {"folders", [] { return WatchFileSystem::makeDirectories("/tmp/esc/made/deeper"); }},
        {"a file written whole", [] { return WatchFileSystem::writeFileAtomically("/tmp/esc/sub/f.txt", "x"); }},
        {"a file written whole by host path",
         [&] { return WatchFileSystem::writeHostFileAtomically(esc + "/sub/f.txt", "x"); }},
        {"a temporary file", [] { return TempFiles::makeFile("/tmp/esc", "t.XXXXXXXX").has_value(); }},
        {"a temporary file further on", [] { return TempFiles::makeFile("/tmp/esc/sub", "t.XXXXXXXX").has_value(); }},
        {"a temporary folder", [] { return TempFiles::makeDirectory("/tmp/esc", "d.XXXXXXXX").has_value(); }},
        {"a temporary file by host path",
         [&] { return TempFiles::makeHostFile(esc, "t.XXXXXXXX", ".tmp").has_value(); }},
        {"a temporary folder by host path",
         [&] { return TempFiles::makeHostDirectory(esc + "/sub", "d.XXXXXXXX").has_value(); }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.make()) << c.name;
        // The answer alone isn't enough, since a call could fail after leaving something behind,
        // so the outside folder must also still be empty after each case.
        EXPECT_EQ(madeOutside(), std::vector<std::string>{}) << c.name;
    }
    // Nor is anything removed or listed through it; the link itself goes, what it points at stays.
    EXPECT_FALSE(WatchFileSystem::removeTree("/tmp/esc/sub"));
    EXPECT_FALSE(WatchFileSystem::listDirectory("/tmp/esc"));
    // Now the link is the last name and its parent is the real /tmp, so the link itself is
    // unlinked.
    ASSERT_TRUE(WatchFileSystem::removeTree("/tmp/esc"));
    EXPECT_FALSE(WatchFileSystem::exists("/tmp/esc"));
    struct stat st;
    EXPECT_EQ(::stat((outside + "/sub").c_str(), &st), 0);
    // The same inside the root, with no link on the way, works.
    EXPECT_TRUE(WatchFileSystem::writeHostFileAtomically(host() + "/tmp/real/f.txt", "x"));
    // A counter-check: if the calls failed for some other reason, the refusals above would prove
    // nothing about links.
    EXPECT_EQ(WatchFileSystem::readFile("/tmp/real/f.txt"), "x");
    EXPECT_TRUE(TempFiles::makeHostFile(host() + "/tmp/real", "t.XXXXXXXX", ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Resolvers, PlantedLinkOut, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ComponentWalk" : "Openat2"; });

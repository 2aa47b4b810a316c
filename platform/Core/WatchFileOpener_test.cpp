/*
 * Checks that opening watch files refuses symbolic links, paths that leave the root and anything
 * but regular files, with the exact errno for each. The fixture is parameterised by a bool that
 * goes to WatchFileOpener::setUseComponentWalk before each case, so one set of expectations covers
 * both ways of resolving a path. Cases lay out files through WatchFileSystem and plant links and a
 * FIFO with direct system calls on host paths, then open them by watch path, by host path or
 * relative to an open folder.
 */
#include <Core/TemporaryWatchRoot.h>
#include <Core/WatchFileOpener.h>
#include <Core/WatchFileSystem.h>
#include <Core/testing/ReadPermissionsEnforced.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace core;

namespace {

// Every case runs through openat2 and through the component walk: both must answer alike.
class WatchFileOpening : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { WatchFileOpener::setUseComponentWalk(GetParam()); }
    // The switch is static and outlives the fixture, so it is put back for whatever test runs next
    // in the process.
    void TearDown() override { WatchFileOpener::setUseComponentWalk(false); }

    TemporaryWatchRoot root;
    std::string host(const std::string& watchPath) const { return root.hostPath() + watchPath; }
    // Makes missing parent folders too, so a write must come before a link that is to sit in the
    // same folder. A failed ASSERT leaves just this helper, not the calling test.
    void write(const std::string& watchPath, const std::string& text)
    {
        ASSERT_TRUE(WatchFileSystem::writeFileAtomically(watchPath, text));
    }
    void link(const std::string& target, const std::string& watchLink)
    {
        ASSERT_EQ(::symlink(target.c_str(), host(watchLink).c_str()), 0) << watchLink;
    }
    static std::string readAll(const FileDescriptor& fd)
    {
        std::string out;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd.get(), buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        return out;
    }
};

}

TEST_P(WatchFileOpening, OpensFilesBeneathTheRootAndNoLinkOnTheWay)
{
    write("/var/log/support/general.log", "inside");
    write("/tmp/inner/file.txt", "inner");
    link("/etc/hostname", "/var/log/support/outside.log");       // absolute, out of the root
    link("/etc", "/tmp/esc");                                      // a folder link in the middle
    link("file.txt", "/tmp/inner/sibling.txt");                   // relative, stays inside: still a link
    link(host("/tmp/inner"), "/tmp/absinside");                    // absolute, into the root
    // Seen from /tmp/inner, the first ".." is /tmp, the second the root, and the third lies one
    // level above the root.
    link("../../..", "/tmp/inner/up");

    struct Case {
        std::string path;
        int error;   // 0: opens
        std::string contents;
    };
    // Links fail with ELOOP even when they point inside the root, as sibling.txt and absinside do.
    // Dots are reduced in the text first: in /tmp/esc/../../../etc/hostname the first ".." cancels
    // esc, the second tmp, and the third climbs out, so the answer is EPERM and the link is never
    // reached.
    const Case cases[] = {
        {"/var/log/support/general.log", 0, "inside"},
        {"/var//log/./support/../support/general.log", 0, "inside"},
        {"/tmp/inner/file.txt", 0, "inner"},
        {"/var/log/support/outside.log", ELOOP, ""},
        {"/tmp/esc/hostname", ELOOP, ""},
        {"/tmp/esc/../../../etc/hostname", EPERM, ""},
        {"/tmp/inner/sibling.txt", ELOOP, ""},
        {"/tmp/absinside/file.txt", ELOOP, ""},
        {"/tmp/inner/up/etc/hostname", ELOOP, ""},
        {"/../etc/hostname", EPERM, ""},
        {"relative/path", EPERM, ""},
        {"/var/log/support/missing.log", ENOENT, ""},
        {"/var/log/support/general.log/below", ENOTDIR, ""},
    };
    for (const auto& c : cases) {
        // A new error for each case, so one left by an earlier row can't satisfy the check.
        ErrorPtr error;
        auto fd = WatchFileOpener::openForReading(c.path, &error);
        if (c.error == 0) {
            ASSERT_TRUE(fd.valid()) << c.path << ": " << (error ? error->description() : "");
            EXPECT_EQ(readAll(fd), c.contents) << c.path;
        } else {
            EXPECT_FALSE(fd.valid()) << c.path;
            ASSERT_TRUE(error) << c.path;
            EXPECT_EQ(error->domain(), WatchPath::kErrorDomain);
            EXPECT_EQ(error->code(), c.error) << c.path << ": " << error->description();
        }
    }
}

TEST_P(WatchFileOpening, ReadingTakesRegularFilesOnlyAndNeverBlocks)
{
    ASSERT_TRUE(WatchFileSystem::makeDirectories("/var/log/support/folder.log"));
    ASSERT_EQ(::mkfifo(host("/var/log/support/fifo.log").c_str(), 0644), 0);
    write("/var/log/support/plain.log", "x");

    ErrorPtr error;
    // The FIFO has no writer, so a plain blocking open for reading would wait here forever and
    // hang the test.
    EXPECT_FALSE(WatchFileOpener::openForReading("/var/log/support/fifo.log", &error).valid());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), EINVAL);
    EXPECT_FALSE(WatchFileOpener::openForReading("/var/log/support/folder.log", &error).valid());
    EXPECT_EQ(error->code(), EISDIR);

    auto fd = WatchFileOpener::openForReading("/var/log/support/plain.log");
    ASSERT_TRUE(fd.valid());
    EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0) << "handed back blocking";
}

TEST_P(WatchFileOpening, ModesAreHonoured)
{
    write("/var/log/support/locked.log", "secret");
    // Mode 0 shuts out the owner as well, but not a process with root's override, so EACCES can be
    // expected just where the kernel enforces the mode bits.
    ASSERT_EQ(::chmod(host("/var/log/support/locked.log").c_str(), 0), 0);
    core::testing::ReadPermissionsEnforced enforced;
    ErrorPtr error;
    EXPECT_FALSE(WatchFileOpener::openForReading("/var/log/support/locked.log", &error).valid());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), EACCES);
}

TEST_P(WatchFileOpening, HostPathsMustLieUnderTheRoot)
{
    write("/tmp/result.txt", "r");
    link("/etc", "/tmp/esc");
    EXPECT_TRUE(WatchFileOpener::openHostForReading(host("/tmp/result.txt")).valid());
    struct Case {
        std::string hostPath;
        int error;
    };
    // In the third path the five ".." cancel esc and tmp and then climb three more levels, which
    // leaves the root.
    const Case cases[] = {
        {"/etc/hostname", EPERM},
        {host("/tmp/esc/passwd"), ELOOP},
        {host("/tmp/esc/../../../../../etc/hostname"), EPERM},
        {host("/tmp/esc/../result.txt"), 0},   // ".." is taken by the text, the link is never entered
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        auto fd = WatchFileOpener::openHostForReading(c.hostPath, &error);
        EXPECT_EQ(fd.valid(), c.error == 0) << c.hostPath;
        if (c.error) {
            EXPECT_EQ(error ? error->code() : 0, c.error) << c.hostPath;
        }
    }
}

TEST_P(WatchFileOpening, OpensFoldersAndNamesInThem)
{
    write("/tmp/dir/a.txt", "a");
    link("a.txt", "/tmp/dir/b.txt");
    auto dir = WatchFileOpener::openDirectory("/tmp/dir");
    ASSERT_TRUE(dir.valid());
    EXPECT_TRUE(WatchFileOpener::openForReadingAt(dir.get(), "a.txt").valid());
    ErrorPtr error;
    EXPECT_FALSE(WatchFileOpener::openForReadingAt(dir.get(), "b.txt", &error).valid());
    EXPECT_EQ(error ? error->code() : 0, ELOOP);
    // The path leads back to the very a.txt opened above, yet it is refused: a name with a slash
    // is not a single component.
    EXPECT_FALSE(WatchFileOpener::openForReadingAt(dir.get(), "../dir/a.txt", &error).valid());
    EXPECT_EQ(error ? error->code() : 0, EINVAL);
    link("/etc", "/tmp/linked");
    EXPECT_FALSE(WatchFileOpener::openDirectory("/tmp/linked", &error).valid());
    EXPECT_EQ(error ? error->code() : 0, ELOOP);
}

TEST_P(WatchFileOpening, CreatesBeneathTheRoot)
{
    ASSERT_TRUE(WatchFileSystem::makeDirectories("/tmp/out"));
    link("/tmp", "/tmp/out/hostTmp");
    // O_EXCL makes the open fail if the file were already there, so the mode read back belongs to
    // a file this call made.
    auto fd = WatchFileOpener::open("/tmp/out/new.txt", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_TRUE(fd.valid());
    struct stat st;
    ASSERT_EQ(::fstat(fd.get(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ErrorPtr error;
    EXPECT_FALSE(WatchFileOpener::open("/tmp/out/hostTmp/planted", O_WRONLY | O_CREAT, 0600, &error).valid());
    EXPECT_EQ(error ? error->code() : 0, ELOOP);
}

INSTANTIATE_TEST_SUITE_P(Resolvers, WatchFileOpening, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ComponentWalk" : "Openat2"; });

/*
 * Checks the archive writer by packing real files below a temporary test root and reading the
 * results back with libarchive. One test covers the gzip format, one the plain tar format, and a
 * table-driven one provokes the error codes, partly through real conditions such as a removed file
 * or a file size limit and partly through injected faults. FileSizeLimit changes the whole
 * process, so it is kept alive just around the call under test.
 */
#include <Vexbase/VBMutableArchive.h>
#include <Vexbase/testing/VBTestRoot.h>

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <csignal>
#include <map>
#include <optional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// `names` keeps the archive order and would show a repeated name twice, while `contents` holds one
// entry per name, the last one read.
struct Listing {
    std::vector<std::string> names;
    std::map<std::string, std::string> contents;
    std::vector<std::string> filters;
};

// Reads an archive back with the library: names in order, contents, and the compression used.
Listing list(const std::string& path)
{
    Listing out;
    archive* a = archive_read_new();
    archive_read_support_filter_all(a);
    archive_read_support_format_all(a);
    EXPECT_EQ(archive_read_open_filename(a, path.c_str(), 16384), ARCHIVE_OK) << path;
    archive_entry* entry;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        std::string name = archive_entry_pathname(entry);
        // The string is sized from the header before reading, so an entry with less data would
        // show up as trailing zero bytes in the comparison.
        std::string data(static_cast<size_t>(archive_entry_size(entry)), '\0');
        if (!data.empty())
            archive_read_data(a, data.data(), data.size());
        out.names.push_back(name);
        out.contents[name] = data;
    }
    for (int i = 0; i < archive_filter_count(a); ++i)
        out.filters.push_back(archive_filter_name(a, i));
    archive_read_free(a);
    return out;
}

// A missing folder gives the same empty list as an empty one, so a test need not know whether the
// folder was made. The order is unspecified.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (std::filesystem::exists(folder))
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
    return names;
}

// While it lives, no file of the process may grow past `bytes`: writes beyond fail as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is set: its default action ends the process, whereas an
    // ignored signal lets write() fail with EFBIG.
    explicit FileSizeLimit(rlim_t bytes)
        : m_previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged
        // process can raise the soft one again in the destructor.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the steps in reverse, so the signal is still ignored until the limit is back.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*m_previousHandler)(int);
    rlimit m_saved {};
};

// The fixed seed gives the same bytes on every run. They hardly compress, so gzip output grows
// about as fast as the input and reaches a size limit.
std::string noise(size_t size)
{
    std::string out(size, '\0');
    std::mt19937 random(7);
    for (auto& c : out)
        c = static_cast<char>(random());
    return out;
}

}

// Three files are added with no prefix, a nested prefix and a prefix with a trailing slash, the
// last file being empty so that an entry without data is covered too.
TEST(VBMutableArchive, GzipTarRoundTripKeepsNamesPrefixAndContents)
{
    VBTestRoot root;
    auto a = root.writeFile("/var/crash/App-2026.orc", "first report\n");
    auto b = root.writeFile("/var/crash/Other.orc", std::string(200000, 'z'));
    auto empty = root.writeFile("/var/crash/empty.orc", "");
    auto archive = VBMutableArchive::archive();
    core::ErrorPtr error;
    ASSERT_TRUE(archive->addURL(a, &error));
    ASSERT_TRUE(archive->addURL(b, "logs/crash", &error));
    ASSERT_TRUE(archive->addURL(empty, "/", &error) == false) << "an absolute prefix is refused";
    ASSERT_TRUE(archive->addURL(empty, "JYArchive/", &error));
    auto path = archive->archiveAsTempFileWithTemplate("com.tamber.systemstability.XXXXXXXX", ".tar.gz", &error);
    ASSERT_TRUE(path) << (error ? error->description() : "");

    std::string name = std::filesystem::path(*path).filename().string();
    EXPECT_TRUE(name.starts_with("com.tamber.systemstability.")) << name;
    EXPECT_TRUE(name.ends_with(".tar.gz")) << name;
    EXPECT_EQ(name.find("XXXXXXXX"), std::string::npos) << "the X's are replaced";
    EXPECT_EQ(std::filesystem::path(*path).parent_path(), std::filesystem::path(root.path() + "/tmp"));
    struct stat st {};
    ASSERT_EQ(::stat(path->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a private file";

    auto listing = list(*path);
    // Names come back in the order of adding, and the slash of "JYArchive/" is not doubled.
    EXPECT_EQ(listing.names, (std::vector<std::string>{"App-2026.orc", "logs/crash/Other.orc", "JYArchive/empty.orc"}));
    EXPECT_EQ(listing.contents["App-2026.orc"], "first report\n");
    EXPECT_EQ(listing.contents["logs/crash/Other.orc"], std::string(200000, 'z'));
    EXPECT_EQ(listing.contents["JYArchive/empty.orc"], "");
    EXPECT_NE(std::find(listing.filters.begin(), listing.filters.end(), "gzip"), listing.filters.end());
}

TEST(VBMutableArchive, FormatTwoIsAnUncompressedTarWithoutATemplateSuffix)
{
    VBTestRoot root;
    auto f = root.writeFile("/tmp/work/ID_1.JYSQL.gz", "\x1f\x8b already compressed");
    auto archive = VBMutableArchive::archive();
    archive->setFormat(VBMutableArchive::kFormatTar);
    core::ErrorPtr error;
    ASSERT_TRUE(archive->addURL(f, "JYArchive", &error));
    auto path = archive->archiveAsTempFileWithTemplate("com.tamber.behaviorscan.XXXXXXXX", &error);
    ASSERT_TRUE(path);
    // The eight X's are replaced by eight characters and the empty suffix adds none, so the length
    // is known although the name is not.
    EXPECT_EQ(std::filesystem::path(*path).filename().string().size(), std::string("com.tamber.behaviorscan.").size() + 8);
    auto listing = list(*path);
    EXPECT_EQ(listing.names, (std::vector<std::string>{"JYArchive/ID_1.JYSQL.gz"}));
    EXPECT_EQ(listing.contents["JYArchive/ID_1.JYSQL.gz"], "\x1f\x8b already compressed");
    for (const auto& filter : listing.filters)
        EXPECT_EQ(filter, "none");
}

TEST(VBMutableArchive, EachFailureHasItsCode)
{
    VBTestRoot root;
    auto file = root.writeFile("/var/crash/a.orc", "x");
    std::filesystem::create_directories(root.path() + "/var/crash/folder.orc");
    std::filesystem::create_symlink(file, root.path() + "/var/crash/link.orc");

    struct AddCase {
        const char* name;
        std::string path;
        std::string prefix;
        int code;
    };
    // The last name has 300 characters, above the usual limit of 255 for one component. lstat then
    // fails with neither ENOENT nor ENOTDIR, which leads to the unreadable code instead of the
    // not-found one.
    const AddCase adds[] = {
        {"empty path", "", "", VBMutableArchive::kErrorInvalidArgument},
        {"relative path", "var/crash/a.orc", "", VBMutableArchive::kErrorInvalidArgument},
        {"missing file", root.path() + "/var/crash/none.orc", "", VBMutableArchive::kErrorFileNotFound},
        {"folder", root.path() + "/var/crash/folder.orc", "", VBMutableArchive::kErrorNotRegularFile},
        {"symbolic link", root.path() + "/var/crash/link.orc", "", VBMutableArchive::kErrorNotRegularFile},
        {"climbing prefix", file, "logs/../..", VBMutableArchive::kErrorInvalidEntryName},
        {"absolute prefix", file, "/etc", VBMutableArchive::kErrorInvalidEntryName},
        {"name too long to look up", root.path() + "/var/crash/" + std::string(300, 'n'), "",
         VBMutableArchive::kErrorFileUnreadable},
    };
    for (const auto& c : adds) {
        core::ErrorPtr error;
        EXPECT_FALSE(VBMutableArchive::archive()->addURL(c.path, c.prefix, &error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), VBMutableArchive::kErrorDomain) << c.name;
        EXPECT_EQ(error->code(), c.code) << c.name;
    }

    // Root may read a file whatever its mode bits say, so the case would not fail there and is
    // skipped.
    if (::geteuid() != 0) {
        auto locked = root.writeFile("/var/crash/locked.orc", "secret");
        ::chmod(locked.c_str(), 0);
        core::ErrorPtr error;
        EXPECT_FALSE(VBMutableArchive::archive()->addURL(locked, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), VBMutableArchive::kErrorFileUnreadable);
    }

    // `prepare` runs on an archive that already holds a.orc, and `fileSizeLimit` is in bytes, with
    // no value meaning no limit. A limit of 0 lets not even one byte through.
    struct WriteCase {
        const char* name;
        std::function<void(VBMutableArchive&)> prepare;
        std::string nameTemplate;
        int code;
        std::optional<rlim_t> fileSizeLimit = std::nullopt;
    };
    // Eight times the 64 KiB limit used below, and made here because under that limit it could not
    // be written.
    auto big = root.writeFile("/var/crash/noise.orc", noise(512 * 1024));
    const WriteCase writes[] = {
        {"unknown format", [](VBMutableArchive& a) { a.setFormat(1); }, "x.XXXXXX", VBMutableArchive::kErrorUnsupportedFormat},
        {"template without X's", [](VBMutableArchive&) {}, "archive.tar", VBMutableArchive::kErrorInvalidArgument},
        {"template with a folder", [](VBMutableArchive&) {}, "../x.XXXXXX", VBMutableArchive::kErrorInvalidArgument},
        {"file gone before writing", [&](VBMutableArchive& a) {
             // The file must exist while addURL checks it; removing it afterwards leaves the
             // failure to the open in writeEntries.
             auto gone = root.writeFile("/var/crash/gone.orc", "soon gone");
             core::ErrorPtr ignored;
             a.addURL(gone, &ignored);
             std::filesystem::remove(gone);
         }, "gone.XXXXXX", VBMutableArchive::kErrorFileNotFound},
        {"file replaced by a link before writing", [&](VBMutableArchive& a) {
             // The link leads to an existing regular file, so following it would succeed; the
             // expected code shows that the open refuses links.
             auto swapped = root.writeFile("/var/crash/swapped.orc", "real");
             core::ErrorPtr ignored;
             a.addURL(swapped, &ignored);
             std::filesystem::remove(swapped);
             std::filesystem::create_symlink(file, swapped);
         }, "swapped.XXXXXX", VBMutableArchive::kErrorNotRegularFile},
        {"writer cannot be set up", [](VBMutableArchive& a) { a.setInjectedFault(VBMutableArchive::kFaultSetup); },
         "setup.XXXXXX", VBMutableArchive::kErrorArchiveSetup},
        {"disk full while writing an entry", [&](VBMutableArchive& a) {
             core::ErrorPtr ignored;
             a.addURL(big, &ignored);
         }, "full.XXXXXX", VBMutableArchive::kErrorWriteFailed, 64 * 1024},
        // A small archive stays in the writer's buffer until it is finished, so the full disk shows only then.
        {"disk full when finishing", [](VBMutableArchive&) {}, "tail.XXXXXX", VBMutableArchive::kErrorFinishFailed, 0},
        {"finishing fails", [](VBMutableArchive& a) { a.setInjectedFault(VBMutableArchive::kFaultFinish); },
         "finish.XXXXXX", VBMutableArchive::kErrorFinishFailed},
    };
    for (const auto& c : writes) {
        auto archive = VBMutableArchive::archive();
        core::ErrorPtr ignored;
        ASSERT_TRUE(archive->addURL(file, &ignored));
        c.prepare(*archive);
        core::ErrorPtr error;
        std::optional<std::string> path;
        {
            // The inner block ends the limit before the checks and the next case, which may write
            // files of their own.
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit)
                limit.emplace(*c.fileSizeLimit);
            path = archive->archiveAsTempFileWithTemplate(c.nameTemplate, &error);
        }
        EXPECT_FALSE(path) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), VBMutableArchive::kErrorDomain) << c.name;
        EXPECT_EQ(error->code(), c.code) << c.name << ": " << error->description();
        EXPECT_EQ(filesIn(root.path() + "/tmp"), std::vector<std::string>{}) << c.name << ": nothing left behind";
    }

    // The temporary folder cannot be made: its place is taken by a file.
    std::filesystem::remove_all(root.path() + "/tmp");
    root.writeFile("/tmp", "");
    auto archive = VBMutableArchive::archive();
    core::ErrorPtr error;
    archive->addURL(file, &error);
    // The format and the template are valid here, so the call gets past those checks and fails in
    // making the file.
    EXPECT_FALSE(archive->archiveAsTempFileWithTemplate("x.XXXXXX", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VBMutableArchive::kErrorTemporaryFile);
}

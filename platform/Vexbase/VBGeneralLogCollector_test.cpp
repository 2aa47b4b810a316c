/*
 * Writes small logs under a test root, runs a collector over them and compares the delivered lines
 * and the summary. The helpers carry the common path: dates come as offsets, a writer makes the
 * file, and each delivered line becomes a short text. Later tests turn to what is not delivered,
 * and tell a log that is missing from one that is there but cannot be read.
 */
#include <Core/Json.h>
#include <Core/testing/ReadPermissionsEnforced.h>
#include <Vexbase/DAGeneralLogConstants.h>
#include <Vexbase/VBGeneralLogCollector.h>
#include <Vexbase/VBGeneralLogWriter.h>
#include <Vexbase/testing/VBTestRoot.h>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Offsets from one fixed moment, so tests state only the order of records; negative offsets give
// dates before it.
core::Date at(double seconds) { return core::Date::fromTimeIntervalSince1970(1798000000 + seconds); }

std::string rootLogFile(const VBTestRoot& root, const std::string& name = std::string(DALogFileName))
{
    return root.host(std::string(DARootLogPath) + "/" + name);
}
std::string userLogFile(const VBTestRoot& root, const std::string& name = std::string(DALogFileName))
{
    return root.host(std::string(DAMobileLogPath) + "/" + name);
}

// Truncate starts the file anew. Callers keep the writer in an inner block or a temporary, so it
// is gone before the collector opens the file.
std::unique_ptr<VBGeneralLogWriter> writer(const std::string& path)
{
    auto w = VBGeneralLogWriter::open(path, VBGeneralLogWriter::Mode::Truncate);
    EXPECT_TRUE(w) << path;
    return w;
}

// What an enumeration delivered: "type:field2" per line.
struct Collected {
    std::vector<std::string> lines;
    VBGeneralLogCollector::Summary summary;
};

// The line is stored before the count is compared, so the line that stops the run is in the
// result: stopAfter 3 gives three lines. Field 0 is the date and field 1 the type, which makes
// field 2 the first value written.
Collected collect(const std::shared_ptr<VBGeneralLogCollector>& collector, size_t stopAfter = SIZE_MAX)
{
    Collected c;
    c.summary = collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& line) {
        c.lines.push_back(line->type() + ":" + line->blankingStringFromFieldAtIndex(2));
        return c.lines.size() >= stopAfter;
    });
    return c;
}

}

// Types match as a whole, so 1410 and 14 stay out when 141 is asked for. They are well formed and
// merely unwanted, like the 109 record, and do not count as skipped.
TEST(VBGeneralLogCollector, DeliversChosenTypesInWrittenOrderSkippingMalformedLines)
{
    VBTestRoot root;
    {
        auto w = writer(rootLogFile(root));
        w->writeRecord(at(1), "141", {"BAT1"});
        w->writeRecord(at(2), "109", {"x", "y", "Lobbor"});
        w->writeRawLine("garbage that is no record");
        w->writeRecord(at(3), "backup", {"MelodexBackup", "0"});
        w->writeRawLine("2026-99-99T00:00:00Z|141|bad date");
        w->writeRawLine("2026-12-21T10:00:00Z|141|bad\\escape");
        // An empty line is passed over without being counted, which keeps the expected skips at
        // three.
        w->writeRawLine("");
        // The separator inside a value has to survive writing and reading: the field comes back as
        // BAT|2, not cut at BAT.
        w->writeRecord(at(4), "141", {"BAT|2"});
        w->writeRecord(at(5), "1410", {"similar type"});
        w->writeRecord(at(6), "14", {"prefix type"});
        w->writeRecord(at(7), "backup", {"NimbrelRestore", "5"});
    }
    auto result = collect(VBGeneralLogCollector::initWithLogIDs({"141", "backup"}));
    EXPECT_EQ(result.lines, (std::vector<std::string>{"141:BAT1", "backup:MelodexBackup", "141:BAT|2",
                                                      "backup:NimbrelRestore"}));
    EXPECT_EQ(result.summary.delivered, 4u);
    EXPECT_EQ(result.summary.skipped, 3u) << "the garbage line and the two broken 141 lines";
    EXPECT_FALSE(result.summary.stopped);
}

TEST(VBGeneralLogCollector, StopsWhenTheBlockSaysSo)
{
    VBTestRoot root;
    {
        auto w = writer(rootLogFile(root));
        for (int i = 0; i < 10; ++i)
            w->writeRecord(at(i), "141", {std::to_string(i)});
    }
    auto collector = VBGeneralLogCollector::initWithLogIDs({"141"});
    auto result = collect(collector, 3);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"141:0", "141:1", "141:2"}));
    EXPECT_TRUE(result.summary.stopped);
    EXPECT_EQ(collect(collector).lines.size(), 10u) << "a collector can enumerate again from the start";
}

// The system-wide folder holds dates 1, 3, 5, 8 across three files and the user's folder 2, 5, 6.
// The merge compares the next record of both and takes the earlier, giving 1, 2, 3, 5, 5, 6, 8,
// where the first 5 is the system-wide one.
TEST(VBGeneralLogCollector, ReadsRotatedFilesOldestFirstAndMergesBothFoldersByDate)
{
    VBTestRoot root;
    writer(rootLogFile(root, "general.log.2"))->writeRecord(at(1), "109", {"root-oldest"});
    writer(rootLogFile(root, "general.log.1"))->writeRecord(at(3), "109", {"root-older"});
    {
        auto w = writer(rootLogFile(root));
        w->writeRecord(at(5), "109", {"root-new"});
        w->writeRecord(at(8), "109", {"root-last"});
    }
    // Date 0 is before all others, so this record would come first if the file were taken for a
    // rotated log.
    writer(rootLogFile(root, "general.log.old"))->writeRecord(at(0), "109", {"not a rotated name"});
    {
        auto w = writer(userLogFile(root));
        w->writeRecord(at(2), "109", {"user-a"});
        w->writeRecord(at(5), "109", {"user-same-date"});
        w->writeRecord(at(6), "109", {"user-b"});
    }
    auto result = collect(VBGeneralLogCollector::initWithLogIDs({"109"}));
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{"109:root-oldest", "109:user-a", "109:root-older", "109:root-new",
                                        "109:user-same-date", "109:user-b", "109:root-last"}));
}

TEST(VBGeneralLogCollector, MissingFoldersAndEmptyIDsDeliverNothing)
{
    VBTestRoot root;
    EXPECT_EQ(collect(VBGeneralLogCollector::initWithLogIDs({"141"})).summary.delivered, 0u);
    writer(rootLogFile(root))->writeRecord(at(1), "141", {"x"});
    // With no types chosen the collector returns before opening a folder, so the record just
    // written is not seen.
    EXPECT_EQ(collect(VBGeneralLogCollector::initWithLogIDs({})).summary.delivered, 0u);
    EXPECT_EQ(VBGeneralLogCollector::latestUserLog(), nullptr) << "no user log folder";
}

TEST(VBGeneralLogCollector, PassesOverLinesTooLongToHold)
{
    VBTestRoot root;
    {
        auto w = writer(rootLogFile(root));
        w->writeRecord(at(1), "141", {"before"});
        w->writeRecord(at(2), "141", {std::string(3 * VBGeneralLogFormat::kMaxLineLength, 'x')});
        w->writeRecord(at(3), "141", {"after"});
    }
    auto result = collect(VBGeneralLogCollector::initWithLogIDs({"141"}));
    EXPECT_EQ(result.lines, (std::vector<std::string>{"141:before", "141:after"}));
    // The reader counts lines that are too long, and the count joins the summary when the end of
    // the file is reached.
    EXPECT_EQ(result.summary.skipped, 1u);
}

TEST(VBGeneralLogCollector, LastLineWithoutNewlineIsRead)
{
    VBTestRoot root;
    // Written as plain text so that the file ends right after the second record, with no newline
    // to close it.
    root.writeFile(std::string(DARootLogPath) + "/general.log",
                   "2026-12-21T10:00:00Z|141|one\n2026-12-21T10:00:01Z|141|two");
    EXPECT_EQ(collect(VBGeneralLogCollector::initWithLogIDs({"141"})).lines,
              (std::vector<std::string>{"141:one", "141:two"}));
}

TEST(VBGeneralLogCollector, LatestLogsCarryTheHeaderDates)
{
    VBTestRoot root;
    {
        auto w = writer(rootLogFile(root, "general.log.1"));
        // This older header has both dates, so falling back to it would give an update date of
        // at(-400) where the newest file has none.
        w->writeHeader(at(0), at(-500), at(-400));
    }
    {
        auto w = writer(rootLogFile(root));
        w->writeHeader(at(10), at(-100), std::nullopt);
        w->writeRecord(at(11), "141", {"x"});
    }
    writer(userLogFile(root))->writeRecord(at(12), "141", {"no header"});

    auto rootLog = VBGeneralLogCollector::latestRootLog();
    ASSERT_TRUE(rootLog);
    EXPECT_EQ(rootLog->restoreDate(), at(-100)) << "the newest file's header counts";
    EXPECT_EQ(rootLog->updateDate(), std::nullopt);

    auto userLog = VBGeneralLogCollector::latestUserLog();
    ASSERT_TRUE(userLog);
    EXPECT_EQ(userLog->restoreDate(), std::nullopt);
    EXPECT_EQ(userLog->updateDate(), std::nullopt);

    EXPECT_EQ(collect(VBGeneralLogCollector::initWithLogIDs({"header"})).lines.size(), 2u)
        << "a header is a record like any other when asked for";
}

// Each case puts something unreadable in the system-wide folder or in its place, next to a good
// user log. The run must report the failure and still deliver the user's record: a failed file or
// folder ends its own part, not the merge.
TEST(VBGeneralLogCollector, ALogThatIsThereButCannotBeReadIsAReadErrorNotAnEmptyLog)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const VBTestRoot&)> plant;
    };
    // Opening a FIFO for reading normally waits for a writer, so that case could hang rather than
    // fail if the log were opened like a plain file.
    const Case cases[] = {
        {"mode 000", [](const VBTestRoot& root) {
             writer(rootLogFile(root))->writeRecord(at(1), "141", {"hidden"});
             fs::permissions(rootLogFile(root), fs::perms::none);
         }},
        {"a folder in its place", [](const VBTestRoot& root) { fs::create_directories(rootLogFile(root)); }},
        {"a FIFO in its place", [](const VBTestRoot& root) { ASSERT_EQ(::mkfifo(rootLogFile(root).c_str(), 0644), 0); }},
        {"a link out of the root", [](const VBTestRoot& root) {
             fs::create_symlink("/etc/hostname", rootLogFile(root));
         }},
        {"a rotated log linked inside the root", [](const VBTestRoot& root) {
             writer(rootLogFile(root, "general.log.2"))->writeRecord(at(1), "141", {"real"});
             // The link leads to a real log in the same folder and still has to be refused, so
             // staying inside the root is not enough.
             fs::create_symlink("general.log.2", rootLogFile(root, "general.log.1"));
         }},
        {"the folder a link out of the root", [](const VBTestRoot& root) {
             fs::path folder = root.path() + std::string(DARootLogPath);
             fs::create_directories(folder.parent_path());
             fs::create_directory_symlink("/etc", folder);
         }},
        {"the folder mode 000", [](const VBTestRoot& root) {
             writer(rootLogFile(root))->writeRecord(at(1), "141", {"hidden"});
             fs::permissions(fs::path(rootLogFile(root)).parent_path(), fs::perms::none);
         }},
    };
    for (const auto& c : cases) {
        VBTestRoot root;
        writer(userLogFile(root))->writeRecord(at(5), "141", {"user"});
        c.plant(root);
        core::testing::ReadPermissionsEnforced enforced;
        auto collector = VBGeneralLogCollector::initWithLogIDs({"141"});
        auto result = collect(collector);
        EXPECT_GE(result.summary.unreadable, 1u) << c.what;
        ASSERT_TRUE(result.summary.readError) << c.what;
        EXPECT_EQ(collector->lastReadError(), result.summary.readError) << c.what;
        EXPECT_NE(std::find(result.lines.begin(), result.lines.end(), "141:user"), result.lines.end())
            << c.what << ": the readable folder is still read";
        EXPECT_EQ(std::find(result.lines.begin(), result.lines.end(), "141:hidden"), result.lines.end()) << c.what;
        fs::permissions(fs::path(rootLogFile(root)).parent_path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

// Absence counts as nothing to read: folders that do not exist leave both the summary and the
// stored error clear.
TEST(VBGeneralLogCollector, MissingFoldersAndLogsAreNoReadError)
{
    VBTestRoot root;
    auto collector = VBGeneralLogCollector::initWithLogIDs({"141"});
    auto result = collect(collector);
    EXPECT_EQ(result.summary.unreadable, 0u);
    EXPECT_FALSE(collector->lastReadError());
}

// Bytes that are not UTF-8 must not make a line malformed, so both records have to be delivered.
TEST(VBGeneralLogCollector, FieldsThatAreNotUtf8AreRepairedWhereTheyAreRead)
{
    VBTestRoot root;
    {
        auto w = writer(rootLogFile(root));
        w->writeRawLine("2026-12-21T10:00:00Z|109|x|y|Lobbor|com.example|caf\xE9 \xFF\xFE crash");
        w->writeRawLine("2026-12-21T10:00:01Z|298|x|claimd|Lobb\xC3\xB6r+\x80+reason|12");
    }
    std::vector<std::vector<std::string>> fields;
    VBGeneralLogCollector::initWithLogIDs({"109", "298"})->enumerateLogLinesWithBlock([&](const auto& line) {
        fields.push_back(line->fields());
        return false;
    });
    ASSERT_EQ(fields.size(), 2u);
    // 0xE9 announces a longer sequence that the space breaks off, and 0xFF and 0xFE never occur in
    // UTF-8, so each becomes one replacement character, EF BF BD.
    EXPECT_EQ(fields[0][6], "caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD crash");
    EXPECT_EQ(fields[1][4], "Lobb\xC3\xB6r+\xEF\xBF\xBD+reason") << "valid text stays as it is";
    for (const auto& line : fields)
        for (const auto& field : line)
            EXPECT_TRUE(core::Json::isValidUtf8(field)) << field;
}

/*
 * Checks the status and the two events that the backup history check stores for given backup
 * records. The table covers restores, ties, failures and unreadable results; the other tests cover
 * records spread over two log folders and a cancelled run.
 */
#include <Testery/Common/testing/DABackupRecord.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-3738/BackupHistoryController.h>

namespace {

using Run = DACheckRun<BackupHistoryController>;

// A short name for the function that builds the expected event dictionary from a date, an app and
// a result code, to keep the table rows readable.
constexpr auto event = &DABackupRecord::event;
const core::Value null = core::Value::null();   // the code of a record without a readable result

}

TEST(BackupHistory, LogsToStatusAndEvents)
{
    struct Case {
        const char* name;
        std::vector<DABackupRecord> lines;
        int64_t status;
        core::Value last;
        core::Value lastSuccessful;
    };
    // The failed backups are listed at 10, 30 and 20, so the expected event at 30 is found by its
    // date and not by being read last. On equal dates the first one read is kept. A missing or
    // unreadable result still counts as a backup, with a null code, and gives -102 rather than
    // -101.
    const Case cases[] = {
        {"no backup record", {}, -101, nullptr, nullptr},
        {"only restores", {{10, {"MelodexRestore", "0"}}, {20, {"NimbrelRestore", "0"}}}, -101, nullptr, nullptr},
        {"one successful", {{10, {"NimbrelBackup", "0"}}}, 0, event(10, "Nimbrel", 0), event(10, "Nimbrel", 0)},
        {"two successful with the same date: the first read stays",
         {{10, {"MelodexBackup", "0"}}, {10, {"NimbrelBackup", "0"}}}, 0, event(10, "Melodex", 0),
         event(10, "Melodex", 0)},
        {"all failed: the latest failed one is the last",
         {{10, {"MelodexBackup", "3"}}, {30, {"NimbrelBackup", "-4"}}, {20, {"MelodexBackup", "5"}}}, -102,
         event(30, "Nimbrel", -4), nullptr},
        {"a failure after a success still passes",
         {{10, {"MelodexBackup", "0"}}, {20, {"MelodexBackup", "9"}}}, 0, event(20, "Melodex", 9),
         event(10, "Melodex", 0)},
        {"a missing result is no success", {{10, {"MelodexBackup"}}}, -102, event(10, "Melodex", null), nullptr},
        {"a result that is not a number is no success", {{10, {"NimbrelBackup", "done"}}}, -102,
         event(10, "Nimbrel", null), nullptr},
    };
    for (const auto& c : cases) {
        DACheckWatch watch;
        DABackupRecord::writeAll(watch, c.lines);
        // Added to every case to show that a line which is not a record does not disturb the
        // result.
        watch.userLog().writeRawLine("not a record");
        watch.closeLogs();
        auto run = Run::run();
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_EQ(run.value("lastBackupEvent"), c.last) << c.name;
        EXPECT_EQ(run.value("lastSuccessfulBackupEvent"), c.lastSuccessful) << c.name;
    }
}

TEST(BackupHistory, ReadsBothLogFoldersMergedByDate)
{
    DACheckWatch watch;
    // The later record is in the root log and the earlier one in the other, so the expected 50
    // shows that the root log is read too.
    watch.rootLog().writeRecord(fixtureDate(50), "backup", {"NimbrelBackup", "0"});
    watch.record(fixtureDate(40), "backup", {"MelodexBackup", "0"});
    watch.closeLogs();
    auto run = Run::run();
    EXPECT_EQ(run.status(), 0);
    EXPECT_EQ(run.value("lastBackupEvent"), event(50, "Nimbrel", 0));
}

TEST(BackupHistory, ACancelledCheckStoresNothingAndFinishes)
{
    DACheckWatch watch;
    watch.record(fixtureDate(10), "backup", {"MelodexBackup", "0"});
    watch.closeLogs();
    auto run = Run::run({}, [](BackupHistoryController& check) { check.vk_cancel(); });
    EXPECT_EQ(run.status(), std::nullopt);
    EXPECT_TRUE(run.data().empty());
}

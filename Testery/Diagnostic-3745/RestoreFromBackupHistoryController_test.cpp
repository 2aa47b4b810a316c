/*
 * Runs the controller over logs made of DABackupRecord entries and compares the status and both
 * event values. The table covers mixtures of backups and restores, incomplete or unreadable
 * records and equal dates; a separate test covers a check cancelled through the callback given to
 * run.
 */
#include <Testery/Common/testing/DABackupRecord.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-3745/RestoreFromBackupHistoryController.h>

namespace {

using Run = DACheckRun<RestoreFromBackupHistoryController>;

// Shortens the calls that build an expected event from its date offset, engine and result code.
constexpr auto event = &DABackupRecord::event;
const core::Value null = core::Value::null();   // the code of a record without a readable result

}

TEST(RestoreHistory, LogsToStatusAndEvents)
{
    struct Case {
        const char* name;
        std::vector<DABackupRecord> lines;
        int64_t status;
        core::Value last;
        core::Value lastSuccessful;
    };
    // The expected engine is the sub-type without its "Restore" ending, as in "MelodexRestore" and
    // "Melodex", and null for "CloudRestore". In the case with only backups, one has result 4 and
    // the status is still 0, because a failed backup is no failed restore. The garbled result "x"
    // becomes a null code and counts as a failure, so with the earlier success the status is -101.
    const Case cases[] = {
        {"an empty log passes with both keys null", {}, 0, nullptr, nullptr},
        {"only backups", {{10, {"MelodexBackup", "0"}}, {20, {"NimbrelBackup", "4"}}}, 0, nullptr, nullptr},
        {"restores that all succeeded", {{10, {"MelodexRestore", "0"}}, {20, {"NimbrelRestore", "0"}}}, 0,
         event(20, "Nimbrel", 0), event(20, "Nimbrel", 0)},
        {"a failed restore beside a successful one",
         {{10, {"MelodexRestore", "0"}}, {20, {"NimbrelRestore", "7"}}}, -101, event(20, "Nimbrel", 7),
         event(10, "Melodex", 0)},
        {"restores, none successful", {{10, {"MelodexRestore", "1"}}, {20, {"MelodexRestore", "2"}}}, -102,
         event(20, "Melodex", 2), nullptr},
        // A record with only the date and type: a restore without engine, and, having no result, no success.
        {"a record with only two fields", {{10, {}}}, -102, event(10, nullptr, null), nullptr},
        {"an unknown sub-type counts as a restore", {{10, {"CloudRestore", "0"}}}, 0, event(10, nullptr, 0),
         event(10, nullptr, 0)},
        {"two restores with the same date: the first read stays",
         {{10, {"NimbrelRestore", "0"}}, {10, {"MelodexRestore", "0"}}}, 0, event(10, "Nimbrel", 0),
         event(10, "Nimbrel", 0)},
        {"a garbled result is a failure", {{10, {"MelodexRestore", "0"}}, {20, {"MelodexRestore", "x"}}}, -101,
         event(20, "Melodex", null), event(10, "Melodex", 0)},
    };
    for (const auto& c : cases) {
        DACheckWatch watch;
        DABackupRecord::writeAll(watch, c.lines);
        watch.closeLogs();
        auto run = Run::run();
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_EQ(run.value("lastBackupRestoreEvent"), c.last) << c.name;
        EXPECT_EQ(run.value("lastSuccessfulBackupRestoreEvent"), c.lastSuccessful) << c.name;
    }
}

TEST(RestoreHistory, ACancelledCheckStoresNothingAndFinishes)
{
    DACheckWatch watch;
    // An uncancelled run over an empty log would give status 0 and two null values, so the missing
    // status and data show that the cancel took effect.
    auto run = Run::run({}, [](RestoreFromBackupHistoryController& check) { check.vk_cancel(); });
    EXPECT_EQ(run.status(), std::nullopt);
    EXPECT_TRUE(run.data().empty());
}

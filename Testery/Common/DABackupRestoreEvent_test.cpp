/*
 * Checks the path from a raw log line to the event and its dictionary. The first test builds lines
 * from text and compares the line's own answers with those of the event made from it, so a value
 * lost between the two shows up. The second makes events directly, to reach dates and engines that
 * a log line would not easily give.
 */
#include <Testery/Common/DABackupRestoreEvent.h>
#include <Testery/Common/DABackupRestoreLogLine.h>
#include <gtest/gtest.h>

namespace {

// The date is field 0 and "backup" field 1, so `ownFields` begins at field 2, the sub-type.
std::shared_ptr<DABackupRestoreLogLine> backupLine(const std::string& ownFields)
{
    std::string text = "2026-12-21T10:36:02Z|backup";
    // Empty fields add no separator: the line then has two fields and its sub-type is absent, not
    // an empty string.
    if (!ownFields.empty())
        text += "|" + ownFields;
    auto line = VBLogLine::lineWithText(text);
    EXPECT_TRUE(line) << text;
    return DABackupRestoreLogLine::initWithLogLine(*line);
}

}

TEST(DABackupRestoreLogLine, ReadsSubTypeResultAndEventType)
{
    struct Case {
        const char* fields;
        std::optional<std::string> subType;
        int32_t code;
        bool succeeded;
        int32_t type;
        std::optional<std::string> engine;
        bool codeKnown = true;   // the event's "code": the number, or null for a missing or garbled result
    };
    // "OtherBackup" with result 0 is a success and still gets type 1001 and no engine, because
    // only the two exact backup names give 1000.
    const Case cases[] = {
        {"MelodexBackup|0", "MelodexBackup", 0, true, 1000, "Melodex"},
        {"NimbrelBackup|0", "NimbrelBackup", 0, true, 1000, "Nimbrel"},
        {"MelodexRestore|0", "MelodexRestore", 0, true, 1001, "Melodex"},
        {"NimbrelRestore|-5", "NimbrelRestore", -5, false, 1001, "Nimbrel"},
        {"MelodexBackup|17", "MelodexBackup", 17, false, 1000, "Melodex"},
        {"MelodexBackup| 0 ", "MelodexBackup", 0, true, 1000, "Melodex"},
        {"OtherBackup|0", "OtherBackup", 0, true, 1001, std::nullopt},
        {"melodexbackup|0", "melodexbackup", 0, true, 1001, std::nullopt},
        // A result that is missing or not a number is no success, though the lenient reader gives 0.
        {"MelodexBackup", "MelodexBackup", 0, false, 1000, "Melodex", false},
        {"MelodexBackup|", "MelodexBackup", 0, false, 1000, "Melodex", false},
        {"MelodexBackup|ok", "MelodexBackup", 0, false, 1000, "Melodex", false},
        {"MelodexBackup|0abc", "MelodexBackup", 0, false, 1000, "Melodex", false},
        // Beyond 32 bits the code is held at the limit, never wrapped to 0.
        {"MelodexBackup|4294967296", "MelodexBackup", 2147483647, false, 1000, "Melodex"},
        {"", std::nullopt, 0, false, 1001, std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto line = backupLine(c.fields);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->eventSubType(), c.subType) << c.fields;
        EXPECT_EQ(line->backupCode(), c.code) << c.fields;
        EXPECT_EQ(line->didSucceed(), c.succeeded) << c.fields;
        EXPECT_EQ(line->backupRestoreEventType(), c.type) << c.fields;
        auto event = line->event();
        EXPECT_EQ(event->engine(), c.engine) << c.fields;
        EXPECT_EQ(event->successfulBackup(), c.succeeded) << c.fields;
        EXPECT_EQ(event->backupRestoreEventCode(), c.code) << c.fields;
        EXPECT_EQ(event->isEventCodeKnown(), c.codeKnown) << c.fields;
        // Tells a real 0 from a missing result: "MelodexBackup|0" must give the number 0,
        // "MelodexBackup|ok" null, though backupCode() is 0 for both.
        EXPECT_EQ(event->dictionary().get("code"), c.codeKnown ? core::Value(c.code) : core::Value::null()) << c.fields;
    }
}

TEST(DABackupRestoreEvent, DictionaryHoldsDateEngineAndCodeWithNullsForWhatIsMissing)
{
    auto date = core::Date::fromTimeIntervalSince1970(1766313362);   // 2025-12-21T10:36:02Z
    auto event = DABackupRestoreEvent::initWithDate(date, std::string("NimbrelRestore"), false, -3);
    // Comparing the whole dictionary also shows that the success flag is not part of it.
    EXPECT_EQ(event->dictionary(), (core::Dictionary{{"date", "2025-12-21T10:36:02Z"}, {"engine", "Nimbrel"}, {"code", -3}}));

    auto withoutEngine = DABackupRestoreEvent::initWithDate(date, std::nullopt, true, 0);
    EXPECT_EQ(withoutEngine->dictionary().get("engine"), core::Value::null());

    // 1e15 seconds is more than 31 million years after 1970. The date turns null while the code, a
    // known 0, stays a number.
    auto unformattable = DABackupRestoreEvent::initWithDate(core::Date::fromTimeIntervalSince1970(1e15), std::nullopt, true, 0);
    EXPECT_EQ(unformattable->dictionary().get("date"), core::Value::null()) << "a date the format cannot show";
    EXPECT_EQ(unformattable->dictionary().get("code"), core::Value(0));
}

/*
 * Checks the line format in both directions, then the typed field readers of VBLogLine. Tables of
 * lines pin down what parseLine accepts and refuses, and accepted lines also go through
 * typeOfLine, since the two find the type by separate code. A written record is then read back and
 * compared with its input. The last test covers numbers and strings taken from fields that are
 * odd, empty or absent.
 */
#include <Vexbase/VBGeneralLogFormat.h>
#include <Vexbase/VBLogLine.h>

#include <gtest/gtest.h>

using Record = VBGeneralLogFormat::Record;

TEST(VBGeneralLogFormat, ParsesFieldsWithEscapes)
{
    struct Case {
        std::string line;
        // All the fields expected, with the date text at 0 and the type at 1.
        std::vector<std::string> fields;
    };
    // Fields with escapes or bytes that are not UTF-8 are rewritten apart from the line: several long ones in
    // one line must each keep their own text.
    const std::string escaped(200, 'e'), latin(150, 'l');
    // A raw "\r" at the end of a line is dropped, but an escaped one is kept as text. A delimiter
    // at the very end still starts a field, which is empty.
    const Case cases[] = {
        {"2026-12-21T10:35:51Z|109|" + escaped + "\\\\|" + latin + "\xE9|plain|" + escaped + "\\\\|" + latin + "\xE9",
         {"2026-12-21T10:35:51Z", "109", escaped + "\\", latin + "\xEF\xBF\xBD", "plain", escaped + "\\",
          latin + "\xEF\xBF\xBD"}},
        {"2026-12-21T10:35:51Z|109|caf\xE9|" + latin + "\xFF|ok", {"2026-12-21T10:35:51Z", "109", "caf\xEF\xBF\xBD", latin + "\xEF\xBF\xBD", "ok"}},
        {"2026-12-21T10:35:51Z|141", {"2026-12-21T10:35:51Z", "141"}},
        {"2026-12-21T10:35:51Z|backup|MelodexBackup|0", {"2026-12-21T10:35:51Z", "backup", "MelodexBackup", "0"}},
        {"2026-12-21T10:35:51Z|109|||x", {"2026-12-21T10:35:51Z", "109", "", "", "x"}},
        {"2026-12-21T10:35:51Z|109|a\\|b|c\\\\d", {"2026-12-21T10:35:51Z", "109", "a|b", "c\\d"}},
        {"2026-12-21T10:35:51Z|109|two\\nlines\\r", {"2026-12-21T10:35:51Z", "109", "two\nlines\r"}},
        {"2026-12-21T10:35:51Z|109|crlf\r", {"2026-12-21T10:35:51Z", "109", "crlf"}},
        {"2026-12-21T10:35:51Z|109|", {"2026-12-21T10:35:51Z", "109", ""}},
    };
    for (const auto& c : cases) {
        auto record = VBGeneralLogFormat::parseLine(c.line);
        ASSERT_TRUE(record) << c.line;
        EXPECT_EQ(record->fields, c.fields) << c.line;
        // Fresh for each case, because the type returned may point into it.
        std::string scratch;
        auto type = VBGeneralLogFormat::typeOfLine(c.line, scratch);
        ASSERT_TRUE(type) << c.line;
        EXPECT_EQ(*type, c.fields[1]) << "the cheap type test agrees with the full parse: " << c.line;
    }
}

TEST(VBGeneralLogFormat, MalformedLinesGiveNothing)
{
    // The prefix is 25 bytes, so the line has 65561 bytes against a limit of 65536; only its
    // length makes it malformed.
    const std::string tooLong = "2026-12-21T10:35:51Z|109|" + std::string(VBGeneralLogFormat::kMaxLineLength, 'x');
    const std::string cases[] = {
        "",
        "no delimiter at all",
        "2026-12-21T10:35:51Z",
        "2026-12-21T10:35:51Z|",                 // empty type
        "2026-12-21T10:35:51Z||x",
        "2026-13-01T10:35:51Z|109",             // month 13
        "2026-02-30T10:35:51Z|109",             // no such day
        "yesterday|109",
        "2026-12-21T10:35:51Z|109|bad\\xescape",
        "2026-12-21T10:35:51Z|109|trailing\\",
        tooLong,
    };
    // The message shows at most 60 characters, so a failure on the longest case does not print the
    // whole line.
    for (const auto& line : cases)
        EXPECT_FALSE(VBGeneralLogFormat::parseLine(line)) << line.substr(0, 60);
}

TEST(VBGeneralLogFormat, WrittenLinesReadBackExactly)
{
    // The fraction .25 is exact in binary, so the date can be compared for equality after the trip
    // through text.
    const core::Date date = core::Date::fromTimeIntervalSince1970(1798108551.25);
    // One field for each character that needs an escape, plus an empty one. The field holding a
    // backslash and then a bar checks that the two escapes do not run into each other.
    const std::vector<std::string> fields{"", "a|b", "back\\slash", "new\nline", "cr\rhere", "\\|", "plain"};
    auto line = VBGeneralLogFormat::formatLine(date, "ty|pe", fields);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->back(), '\n');
    EXPECT_EQ(std::count(line->begin(), line->end(), '\n'), 1) << "one record, one line";
    // parseLine takes a line without its "\n", so the last byte is cut off first.
    auto record = VBGeneralLogFormat::parseLine(std::string_view(*line).substr(0, line->size() - 1));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->date, date);
    EXPECT_EQ(record->fields[1], "ty|pe");
    // The first two fields are the date and the type; the caller's own begin at index 2.
    EXPECT_EQ(std::vector<std::string>(record->fields.begin() + 2, record->fields.end()), fields);
    EXPECT_FALSE(VBGeneralLogFormat::formatLine(date, "", {})) << "a record needs a type";
}

// Numbers are read from the longest leading part that makes sense, and a field without one gives
// 0.
TEST(VBLogLine, FieldReadersAreLenientAndSafePastTheEnd)
{
    auto line = VBLogLine::lineWithText(
        "2026-12-21T10:35:51Z|109| 42abc|-17|x|com.example.app|3.5e2|9999999999999999999999|-9999999999999999999999|"
        "nan|+7|.5|");
    ASSERT_TRUE(line);
    struct Case {
        size_t index;
        int64_t integer;
        double real;
    };
    // Integer and real can differ for one field: 3.5e2 stops at the point as an integer and gives
    // 3, but reads as 350. Integers out of range stop at the 64-bit limits, while the real keeps
    // its size. Field 5 is the bundle identifier, checked below.
    const Case cases[] = {
        {2, 42, 42},
        {3, -17, -17},
        {4, 0, 0},
        {6, 3, 350},
        {7, INT64_MAX, 1e22},
        {8, INT64_MIN, -1e22},
        {9, 0, 0},   // "nan" is not a number in a log
        {10, 7, 7},
        {11, 0, 0.5},
        {12, 0, 0},   // empty field
        {13, 0, 0},   // past the end
        {500, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line->integerFromFieldAtIndex(c.index), c.integer) << "field " << c.index;
        EXPECT_EQ(line->longLongFromFieldAtIndex(c.index), c.integer) << "field " << c.index;
        EXPECT_DOUBLE_EQ(line->doubleFromFieldAtIndex(c.index), c.real) << "field " << c.index;
    }
    EXPECT_EQ(line->type(), "109");
    EXPECT_EQ(line->bundleID(), "com.example.app");
    EXPECT_EQ(line->blankingStringFromFieldAtIndex(4), "x");
    EXPECT_EQ(line->blankingStringFromFieldAtIndex(99), "");
    // Field 12 exists and is empty, while 13 is past the end. The nilable reader tells these
    // apart; the blanking one gives an empty string for an absent field.
    EXPECT_EQ(line->nilableStringFromFieldAtIndex(12), "");
    EXPECT_EQ(line->nilableStringFromFieldAtIndex(13), std::nullopt);
    EXPECT_EQ(line->fields().size(), 13u);

    // This line ends at field 2, so there is no field 5 to take a bundle identifier from.
    auto shortLine = VBLogLine::lineWithText("2026-12-21T10:35:51Z|109|a");
    ASSERT_TRUE(shortLine);
    EXPECT_EQ(shortLine->bundleID(), std::nullopt);
}

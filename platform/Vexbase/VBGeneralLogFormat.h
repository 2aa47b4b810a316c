// platform/Vexbase/VBGeneralLogFormat.h
#pragma once
#include <Core/Date.h>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The general log on disk.
//
// A UTF-8 text file (bytes that are not UTF-8 read as U+FFFD), one record per line, lines ended by "\n" (a "\r" before it is dropped). A record is a list
// of fields separated by "|":
//
//     <date>|<record type>|<field 2>|<field 3>|...
//
//     2026-12-21T10:35:51Z|141|F5K3Q0XYZ|...
//     2026-12-21T10:36:02.250Z|backup|MelodexBackup|0
//
// - Field 0 is the record's date, UTC: "YYYY-MM-DDTHH:MM:SS", an optional fraction, then "Z" (an offset such as
//   "+01:00" is read too). Field 1 is the record type ("141", "backup", "ThermalUIAlertEnter" ...). Both are
//   required and the type is never empty. The fields a reader indexes (VBLogLine) count from this date, so a
//   record's first own field has index 2.
// - Inside a field "\" escapes: "\|" is a "|" in the text, "\\" a backslash, "\n" a line feed, "\r" a carriage
//   return. Any other escape, or a "\" at the end of the line, makes the line malformed.
// - A line longer than kMaxLineLength bytes, a line with fewer than two fields, an empty type or a date that does
//   not read is malformed. Readers skip malformed lines and go on with the next one.
// - The first record of a file may be a header, of type "header": field 2 is the date the device was last
//   restored, field 3 the date its software was last updated (each a date as in field 0, or empty).
//
// Record layouts of the types the suite reads (fields counted as above):
//   "101" thermal mitigation: 3 thermal level, 4 thermal pressure level, 5 cold pressure level,
//         6 low-temperature CPU performance cap (integers).
//   "ThermalUIAlertEnter", "ThermalUIAlertExit" (trap entry and exit), "ThermalLevel": 2 maximum temperature
//         (degrees Celsius, real).
//   "1" usage, "2" usage counters reset, "3" put on power: 2 usage time, 3 standby time (seconds),
//         4 battery level (percent).
//   "109" crash, "288" stackdump: 4 process name, 5 bundle identifier, 6 description or reason,
//         7 exception codes (";"-separated, stackdump only).
//   others ("110", "115", "116", "141", "210", "298", "backup" ...) as their readers say.
class VBGeneralLogFormat {
public:
    static constexpr char kDelimiter = '|';
    static constexpr char kEscape = '\\';
    static constexpr size_t kMaxLineLength = 64 * 1024;
    static constexpr std::string_view kHeaderType = "header";

    struct Record {
        core::Date date;
        std::vector<std::string> fields;   // every field, unescaped: [0] the date text, [1] the type
    };

    // One line without its "\n"; nothing when it is malformed.
    static std::optional<Record> parseLine(std::string_view line);

    // The record type of a line, unescaped, without reading the rest of it; nothing when there is no type
    // field or its escapes are bad. The cheap test the collector runs on every line.
    static std::optional<std::string_view> typeOfLine(std::string_view line, std::string& scratch);

    // The end of the field that starts at `from`: the position of its delimiter or the line's end, one past the
    // end for an escape at the very end.
    static size_t fieldEnd(std::string_view line, size_t from);
    // Appends the unescaped text of one field to out; false for a bad escape.
    static bool unescapeInto(std::string_view raw, std::string& out);

    static std::string escapeField(std::string_view text);
    // A whole line with its "\n". Nothing when the date cannot be written or the type is empty.
    static std::optional<std::string> formatLine(core::Date date, std::string_view type,
                                                 const std::vector<std::string>& fields);
};

// Testery/Common/DABackupRestoreLogLine.h
#pragma once
#include <Testery/Common/DABackupRestoreEvent.h>
#include <Vexbase/VBLogLine.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A general-log line of the log ID "backup": field 2 is the sub-type ("MelodexBackup", "NimbrelBackup",
// "MelodexRestore", "NimbrelRestore"), field 3 the operation's result code (0 = success).
class DABackupRestoreLogLine : public VBLogLine {
public:
    static constexpr const char* kLogID = "backup";
    static constexpr int32_t kEventTypeBackup = 1000;
    static constexpr int32_t kEventTypeRestore = 1001;
    static constexpr size_t kSubTypeField = 2;
    static constexpr size_t kResultField = 3;

    explicit DABackupRestoreLogLine(const VBLogLine& line) : VBLogLine(line) {}
    static std::shared_ptr<DABackupRestoreLogLine> initWithLogLine(const VBLogLine& line)
    {
        return std::make_shared<DABackupRestoreLogLine>(line);
    }

    // Absent for a line with fewer than 3 fields.
    std::optional<std::string> eventSubType() const;
    // The integer of field 3 (0 when missing or not a number), held to the 32-bit range.
    int32_t backupCode() const;
    // Whether field 3 is a whole integer ("0", "-12", blanks around allowed) rather than missing or text.
    bool hasNumericResult() const;
    // A success needs a result field that is a number and is 0: a missing or garbled result is no success.
    bool didSucceed() const;
    // 1000 for the two backup sub-types, 1001 for everything else (a line without a sub-type too).
    int32_t backupRestoreEventType() const;

    // The event of this line: its date, sub-type, success and code; the code unknown when hasNumericResult is NO.
    std::shared_ptr<DABackupRestoreEvent> event() const;
};

/*
 * Reads the sub-type and result fields of a backup log line and builds an event from them. The
 * inherited integer reader gives 0 for text as well as for a real 0, so hasNumericResult parses
 * the field strictly, and both didSucceed and event() depend on it.
 */
#include <Testery/Common/DABackupRestoreLogLine.h>

#include <algorithm>
#include <limits>

std::optional<std::string> DABackupRestoreLogLine::eventSubType() const
{
    // A line of just date and log ID has size 2 and stops here.
    if (fields().size() <= kSubTypeField)
        return std::nullopt;
    return fields()[kSubTypeField];
}

int32_t DABackupRestoreLogLine::backupCode() const
{
    int64_t code = integerFromFieldAtIndex(kResultField);
    // Clamped, not wrapped: a code such as 4294967296 must not come out as 0.
    code = std::clamp<int64_t>(code, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(code);
}

bool DABackupRestoreLogLine::hasNumericResult() const
{
    if (fields().size() <= kResultField)
        return false;
    const std::string& text = fields()[kResultField];
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < text.size() && blank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counted after the sign, so a lone "-" has no digits and is refused.
    size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digitsStart)
        return false;
    while (i < text.size() && blank(text[i]))
        ++i;
    // For "0abc" the scan stops at 1 of 4 characters, so the result is false.
    return i == text.size();
}

bool DABackupRestoreLogLine::didSucceed() const
{
    // The unclamped value is compared; the strict check comes first because "ok" also reads as 0.
    return hasNumericResult() && integerFromFieldAtIndex(kResultField) == 0;
}

int32_t DABackupRestoreLogLine::backupRestoreEventType() const
{
    auto subType = eventSubType();
    if (subType && (*subType == "NimbrelBackup" || *subType == "MelodexBackup"))
        return kEventTypeBackup;
    return kEventTypeRestore;
}

std::shared_ptr<DABackupRestoreEvent> DABackupRestoreLogLine::event() const
{
    auto made = DABackupRestoreEvent::initWithDate(date(), eventSubType(), didSucceed(), backupCode());
    // Must follow the construction, which marks the code as known.
    if (!hasNumericResult())
        made->setEventCodeUnknown();
    return made;
}

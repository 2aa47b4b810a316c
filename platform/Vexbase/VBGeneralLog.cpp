/*
 * Finds the newest log of a folder and takes the restore and update dates from its first line. A
 * folder without logs gives an empty pointer; a newest log that cannot be opened, or whose first
 * line is no header record, still gives an object, only without dates.
 */
#include <Vexbase/VBGeneralLog.h>

#include <Vexbase/VBDateText.h>
#include <Vexbase/VBGeneralLogFolder.h>
#include <Vexbase/VBGeneralLogFormat.h>
#include <Vexbase/VBGeneralLogReader.h>

namespace {

// A header may end early or leave a date blank; both read as no date.
std::optional<core::Date> optionalDate(const std::vector<std::string>& fields, size_t index)
{
    if (index >= fields.size() || fields[index].empty())
        return std::nullopt;
    return VBDateText::parse(fields[index]);
}

}

std::shared_ptr<VBGeneralLog> VBGeneralLog::inDirectory(const std::string& hostDirectory)
{
    VBGeneralLogFolder folder(hostDirectory);
    if (folder.names().empty())
        return nullptr;
    // Names run oldest first, so the last is the newest.
    const std::string& newest = folder.names().back();
    std::optional<core::Date> restore, update;
    if (auto reader = folder.openLog(newest)) {
        std::string_view first;
        if (reader->nextLine(first)) {
            auto record = VBGeneralLogFormat::parseLine(first);
            if (record && record->fields[1] == VBGeneralLogFormat::kHeaderType) {
                restore = optionalDate(record->fields, 2);
                update = optionalDate(record->fields, 3);
            }
        }
    }
    return std::make_shared<VBGeneralLog>(hostDirectory + "/" + newest, restore, update);
}

VBGeneralLog::VBGeneralLog(std::string newestFile, std::optional<core::Date> restoreDate,
                           std::optional<core::Date> updateDate)
    : m_path(std::move(newestFile)), m_restoreDate(restoreDate), m_updateDate(updateDate)
{
}

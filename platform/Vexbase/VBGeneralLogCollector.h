// platform/Vexbase/VBGeneralLogCollector.h
#pragma once
#include <Core/Error.h>
#include <Vexbase/VBGeneralLog.h>
#include <Vexbase/VBLogLine.h>
#include <Vexbase/VBLogLineView.h>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Reads the records of chosen types from the general logs: the system-wide folder (DARootLogPath) and the device
// user's folder (DAMobileLogPath), each folder's files oldest first. Records of the two folders are merged by
// date (a tie goes to the system-wide folder); within a folder they come in the order written.
//
// Reading streams through a fixed buffer: memory does not grow with the logs. Malformed lines are skipped.
//
//     auto collector = VBGeneralLogCollector::initWithLogIDs({"141"});
//     collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& line) {
//         use(line->date(), line->blankingStringFromFieldAtIndex(2));
//         return false;   // true stops
//     });
class VBGeneralLogCollector {
public:
    using LineBlock = std::function<bool(const std::shared_ptr<VBLogLine>& line)>;
    using RecordBlock = std::function<bool(const VBLogLineView& record)>;

    struct Summary {
        size_t delivered = 0;   // lines given to the block
        size_t skipped = 0;     // malformed lines passed over (of any type)
        bool stopped = false;   // the block asked to stop
        size_t unreadable = 0;  // logs (or folders) that are there but could not be opened or read to their end
        core::ErrorPtr readError;   // the last such failure
    };

    static std::shared_ptr<VBGeneralLogCollector> initWithLogIDs(std::vector<std::string> logIDs);
    // The same over host folders of one's choosing, in this order (tests and tools).
    static std::shared_ptr<VBGeneralLogCollector> initWithLogIDs(std::vector<std::string> logIDs,
                                                                 std::vector<std::string> hostDirectories);

    VBGeneralLogCollector(std::vector<std::string> logIDs, std::vector<std::string> hostDirectories);

    const std::vector<std::string>& logIDs() const { return m_logIDs; }

    // Calls the block with each record of the chosen types until it answers true. Safe to call again.
    Summary enumerateLogLinesWithBlock(const LineBlock& block) const;
    // The same records read in place, for a reader of long logs: nothing is copied or allocated per record, and
    // the record is valid only while the block runs.
    Summary enumerateRecordsWithBlock(const RecordBlock& block) const;

    // The readError of the last enumeration: a log that exists but could not be read (a mode that refuses us, an
    // I/O error, a link, a FIFO or a folder in its place) is a failure of whoever reads it, not an empty log.
    core::ErrorPtr lastReadError() const;

    // The general logs of the system-wide and of the user's folder; empty when the folder holds none.
    static std::shared_ptr<VBGeneralLog> latestRootLog();
    static std::shared_ptr<VBGeneralLog> latestUserLog();

    // Host folders of DARootLogPath and DAMobileLogPath (empty strings when the watch root refuses them).
    static std::string rootLogDirectory();
    static std::string userLogDirectory();

private:
    Summary finish(Summary summary) const;

    std::vector<std::string> m_logIDs;
    std::vector<std::string> m_directories;
    mutable std::mutex m_mutex;
    mutable core::ErrorPtr m_lastReadError;
};

// platform/Vexbase/VBGeneralLogCollector.h
#pragma once
#include <Vexbase/VBGeneralLog.h>
#include <Vexbase/VBLogLine.h>
#include <cstddef>
#include <functional>
#include <memory>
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

    struct Summary {
        size_t delivered = 0;   // lines given to the block
        size_t skipped = 0;     // malformed lines passed over (of any type)
        bool stopped = false;   // the block asked to stop
    };

    static std::shared_ptr<VBGeneralLogCollector> initWithLogIDs(std::vector<std::string> logIDs);
    // The same over host folders of one's choosing, in this order (tests and tools).
    static std::shared_ptr<VBGeneralLogCollector> initWithLogIDs(std::vector<std::string> logIDs,
                                                                 std::vector<std::string> hostDirectories);

    VBGeneralLogCollector(std::vector<std::string> logIDs, std::vector<std::string> hostDirectories);

    const std::vector<std::string>& logIDs() const { return m_logIDs; }

    // Calls the block with each record of the chosen types until it answers true. Safe to call again.
    Summary enumerateLogLinesWithBlock(const LineBlock& block) const;

    // The general logs of the system-wide and of the user's folder; empty when the folder holds none.
    static std::shared_ptr<VBGeneralLog> latestRootLog();
    static std::shared_ptr<VBGeneralLog> latestUserLog();

    // Host folders of DARootLogPath and DAMobileLogPath (empty strings when the watch root refuses them).
    static std::string rootLogDirectory();
    static std::string userLogDirectory();

private:
    std::vector<std::string> m_logIDs;
    std::vector<std::string> m_directories;
};

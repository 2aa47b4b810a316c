#include <Vexbase/VBGeneralLogCollector.h>

#include <Core/WatchPath.h>
#include <Vexbase/DAGeneralLogConstants.h>
#include <Vexbase/VBGeneralLogReader.h>
#include <algorithm>
#include <optional>

namespace {

// The matching records of one folder's files, in order.
class FolderStream {
public:
    FolderStream(const std::string& directory, const std::vector<std::string>& ids, VBGeneralLogCollector::Summary& summary)
        : m_files(VBGeneralLog::filesInDirectory(directory)), m_ids(ids), m_summary(summary)
    {
    }

    std::shared_ptr<VBLogLine> next()
    {
        std::string_view text;
        for (;;) {
            if (!m_reader) {
                if (m_nextFile >= m_files.size())
                    return nullptr;
                m_reader = VBGeneralLogReader::open(m_files[m_nextFile++]);
                if (!m_reader)
                    continue;
            }
            if (!m_reader->nextLine(text)) {
                m_summary.skipped += m_reader->skippedLongLines();
                m_reader.reset();
                continue;
            }
            auto type = VBGeneralLogFormat::typeOfLine(text, m_scratch);
            if (!type) {
                if (!text.empty())
                    ++m_summary.skipped;
                continue;
            }
            if (!wanted(*type))
                continue;
            auto record = VBGeneralLogFormat::parseLine(text);
            if (!record || !wanted(record->fields[1])) {
                ++m_summary.skipped;
                continue;
            }
            return std::make_shared<VBLogLine>(std::move(*record));
        }
    }

private:
    bool wanted(std::string_view type) const
    {
        return std::any_of(m_ids.begin(), m_ids.end(), [&](const std::string& id) { return id == type; });
    }

    std::vector<std::string> m_files;
    size_t m_nextFile = 0;
    std::unique_ptr<VBGeneralLogReader> m_reader;
    const std::vector<std::string>& m_ids;
    VBGeneralLogCollector::Summary& m_summary;
    std::string m_scratch;
};

std::string hostFolder(std::string_view watchPath)
{
    auto host = core::WatchPath::hostPath(watchPath);
    return host ? *host : std::string();
}

}

std::shared_ptr<VBGeneralLogCollector> VBGeneralLogCollector::initWithLogIDs(std::vector<std::string> logIDs)
{
    return initWithLogIDs(std::move(logIDs), {rootLogDirectory(), userLogDirectory()});
}

std::shared_ptr<VBGeneralLogCollector> VBGeneralLogCollector::initWithLogIDs(std::vector<std::string> logIDs,
                                                                             std::vector<std::string> hostDirectories)
{
    return std::make_shared<VBGeneralLogCollector>(std::move(logIDs), std::move(hostDirectories));
}

VBGeneralLogCollector::VBGeneralLogCollector(std::vector<std::string> logIDs, std::vector<std::string> hostDirectories)
    : m_logIDs(std::move(logIDs)), m_directories(std::move(hostDirectories))
{
    std::erase_if(m_directories, [](const std::string& d) { return d.empty(); });
}

VBGeneralLogCollector::Summary VBGeneralLogCollector::enumerateLogLinesWithBlock(const LineBlock& block) const
{
    Summary summary;
    if (!block || m_logIDs.empty())
        return summary;
    std::vector<std::unique_ptr<FolderStream>> streams;
    std::vector<std::shared_ptr<VBLogLine>> heads;
    for (const auto& directory : m_directories) {
        streams.push_back(std::make_unique<FolderStream>(directory, m_logIDs, summary));
        heads.push_back(streams.back()->next());
    }
    for (;;) {
        // The earliest head; on equal dates the earlier folder.
        std::optional<size_t> pick;
        for (size_t i = 0; i < heads.size(); ++i) {
            if (heads[i] && (!pick || heads[i]->date() < heads[*pick]->date()))
                pick = i;
        }
        if (!pick)
            return summary;
        auto line = std::move(heads[*pick]);
        heads[*pick] = nullptr;
        ++summary.delivered;
        if (block(line)) {
            summary.stopped = true;
            return summary;
        }
        heads[*pick] = streams[*pick]->next();
    }
}

std::string VBGeneralLogCollector::rootLogDirectory() { return hostFolder(DARootLogPath); }
std::string VBGeneralLogCollector::userLogDirectory() { return hostFolder(DAMobileLogPath); }

std::shared_ptr<VBGeneralLog> VBGeneralLogCollector::latestRootLog()
{
    std::string folder = rootLogDirectory();
    return folder.empty() ? nullptr : VBGeneralLog::inDirectory(folder);
}

std::shared_ptr<VBGeneralLog> VBGeneralLogCollector::latestUserLog()
{
    std::string folder = userLogDirectory();
    return folder.empty() ? nullptr : VBGeneralLog::inDirectory(folder);
}

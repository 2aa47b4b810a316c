#include <Vexbase/VBGeneralLogCollector.h>

#include <Core/WatchPath.h>
#include <Vexbase/VBGeneralLogFolder.h>
#include <Vexbase/DAGeneralLogConstants.h>
#include <Vexbase/VBGeneralLogReader.h>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// The matching records of one folder's files, in order.
class FolderStream {
public:
    FolderStream(const std::string& directory, const std::vector<std::string>& ids, VBGeneralLogCollector::Summary& summary)
        : m_folder(directory), m_summary(summary)
    {
        for (const auto& id : ids)
            if (auto packed = pack(id))
                m_packedIDs.push_back(*packed);
            else
                m_longIDs.push_back(id);
        if (m_folder.error())
            unreadable(m_folder.error());
    }

    // The next matching record, read in place (valid until the next call), or nullptr at the end.
    const VBLogLineView* next()
    {
        std::string_view text;
        for (;;) {
            if (!m_reader) {
                if (m_nextFile >= m_folder.names().size())
                    return nullptr;
                const std::string& name = m_folder.names()[m_nextFile++];
                core::ErrorPtr error;
                m_reader = m_folder.openLog(name, &error);
                m_readerName = name;
                if (!m_reader) {
                    unreadable(error);
                    continue;
                }
            }
            if (!m_reader->nextLine(text)) {
                m_summary.skipped += m_reader->skippedLongLines();
                if (m_reader->hadReadError())
                    unreadable(core::fileError(m_reader->readErrorCode(), "Cannot read the log", m_readerName));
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
            if (!m_record.parse(text) || !wanted(m_record.type())) {
                ++m_summary.skipped;
                continue;
            }
            return &m_record;
        }
    }

private:
    void unreadable(core::ErrorPtr error)
    {
        ++m_summary.unreadable;
        m_summary.readError = std::move(error);
    }

    // Every line's type is looked up: types of up to seven bytes (all the suite reads but a few) compare as
    // one number each, their length in the top byte.
    static std::optional<uint64_t> pack(std::string_view type)
    {
        if (type.size() > 7)
            return std::nullopt;
        uint64_t packed = static_cast<uint64_t>(type.size()) << 56;   // the length tells "1" from "1\0"
        for (size_t i = 0; i < type.size(); ++i)
            packed |= static_cast<uint64_t>(static_cast<uint8_t>(type[i])) << (8 * i);
        return packed;
    }

    bool wanted(std::string_view type) const
    {
        if (auto packed = pack(type))
            return std::find(m_packedIDs.begin(), m_packedIDs.end(), *packed) != m_packedIDs.end();
        return std::find(m_longIDs.begin(), m_longIDs.end(), type) != m_longIDs.end();
    }

    VBGeneralLogFolder m_folder;
    size_t m_nextFile = 0;
    std::string m_readerName;
    std::unique_ptr<VBGeneralLogReader> m_reader;
    std::vector<uint64_t> m_packedIDs;
    std::vector<std::string> m_longIDs;
    VBGeneralLogCollector::Summary& m_summary;
    std::string m_scratch;
    VBLogLineView m_record;   // its fields point into m_reader's buffer
};

// The folder's place under the root, taken as text: whether it can be entered is for the opening to decide, so
// that a link on the way reads as a log that cannot be read rather than as no log.
std::string hostFolder(std::string_view watchPath)
{
    auto root = core::WatchPath::root();
    auto normal = core::WatchPath::normalize(watchPath);
    return root && normal ? *root + *normal : std::string();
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
    if (!block)
        return {};
    return enumerateRecordsWithBlock(
        [&](const VBLogLineView& record) { return block(std::make_shared<VBLogLine>(record)); });
}

VBGeneralLogCollector::Summary VBGeneralLogCollector::enumerateRecordsWithBlock(const RecordBlock& block) const
{
    Summary summary;
    if (!block || m_logIDs.empty())
        return summary;
    // Each folder's head stays valid while the others read on: it points into its own reader's buffer.
    std::vector<std::unique_ptr<FolderStream>> streams;
    std::vector<const VBLogLineView*> heads;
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
            return finish(summary);
        ++summary.delivered;
        if (block(*heads[*pick])) {
            summary.stopped = true;
            return finish(summary);
        }
        heads[*pick] = streams[*pick]->next();
    }
}

VBGeneralLogCollector::Summary VBGeneralLogCollector::finish(Summary summary) const
{
    std::lock_guard lock(m_mutex);
    m_lastReadError = summary.readError;
    return summary;
}

core::ErrorPtr VBGeneralLogCollector::lastReadError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReadError;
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

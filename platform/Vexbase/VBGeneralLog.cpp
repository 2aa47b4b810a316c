#include <Vexbase/VBGeneralLog.h>

#include <Vexbase/DAGeneralLogConstants.h>
#include <Vexbase/VBDateText.h>
#include <Vexbase/VBGeneralLogFormat.h>
#include <Vexbase/VBGeneralLogReader.h>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// The rotation number of "general.log.<digits>", 0 for "general.log" itself, -1 for any other name.
long rotationNumber(const std::string& name)
{
    std::string base(DALogFileName);
    if (name == base)
        return 0;
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
        return -1;
    std::string digits = name.substr(base.size() + 1);
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    long n = std::strtol(digits.c_str(), nullptr, 10);
    return n > 0 ? n : -1;
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<core::Date> optionalDate(const std::vector<std::string>& fields, size_t index)
{
    if (index >= fields.size() || fields[index].empty())
        return std::nullopt;
    return VBDateText::parse(fields[index]);
}

}

std::vector<std::string> VBGeneralLog::filesInDirectory(const std::string& hostDirectory)
{
    std::vector<std::pair<long, std::string>> found;
    if (DIR* dir = ::opendir(hostDirectory.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            long n = rotationNumber(name);
            std::string path = hostDirectory + "/" + name;
            if (n >= 0 && isRegularFile(path))
                found.emplace_back(n, path);
        }
        ::closedir(dir);
    }
    // Highest rotation number (oldest) first; "general.log" (0), the newest, last.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> paths;
    for (auto& f : found)
        paths.push_back(std::move(f.second));
    return paths;
}

std::shared_ptr<VBGeneralLog> VBGeneralLog::inDirectory(const std::string& hostDirectory)
{
    auto files = filesInDirectory(hostDirectory);
    if (files.empty())
        return nullptr;
    const std::string& newest = files.back();
    std::optional<core::Date> restore, update;
    if (auto reader = VBGeneralLogReader::open(newest)) {
        std::string_view first;
        if (reader->nextLine(first)) {
            auto record = VBGeneralLogFormat::parseLine(first);
            if (record && record->fields[1] == VBGeneralLogFormat::kHeaderType) {
                restore = optionalDate(record->fields, 2);
                update = optionalDate(record->fields, 3);
            }
        }
    }
    return std::make_shared<VBGeneralLog>(newest, restore, update);
}

VBGeneralLog::VBGeneralLog(std::string newestFile, std::optional<core::Date> restoreDate,
                           std::optional<core::Date> updateDate)
    : m_path(std::move(newestFile)), m_restoreDate(restoreDate), m_updateDate(updateDate)
{
}

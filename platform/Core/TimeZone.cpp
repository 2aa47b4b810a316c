/*
 * Finds the zone name by gathering three sources in localName and ranking them in nameFrom, which
 * touches neither the environment nor the disk. A source that is absent or yields no name passes
 * the choice to the next, except a TZ path outside the zone database, which settles on UTC at
 * once. Names are not checked against the database.
 */
#include <Core/TimeZone.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace core {

namespace {

// "…/zoneinfo/Europe/Paris" names "Europe/Paris"; a path outside the zone database names nothing.
std::optional<std::string> nameInDatabase(const std::string& path)
{
    static const std::string marker = "zoneinfo/";
    auto at = path.rfind(marker);
    if (at == std::string::npos || at + marker.size() >= path.size())
        return std::nullopt;
    std::string name = path.substr(at + marker.size());
    // "posix/Europe/Berlin" becomes "Europe/Berlin"; rfind from position 0 matches at the start
    // only.
    for (const char* prefix : {"posix/", "right/"})
        if (name.rfind(prefix, 0) == 0)
            name = name.substr(std::char_traits<char>::length(prefix));
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}

std::string TimeZone::nameFrom(const std::optional<std::string>& tz, const std::optional<std::string>& localtimeTarget,
                               const std::optional<std::string>& timezoneFile)
{
    if (tz && !tz->empty()) {
        // A lone ":" leaves nothing and falls through to the system's sources.
        std::string text = (*tz)[0] == ':' ? tz->substr(1) : *tz;
        if (!text.empty() && text[0] == '/')
            return nameInDatabase(text).value_or("UTC");
        if (!text.empty())
            return text;
    }
    if (localtimeTarget)
        if (auto name = nameInDatabase(*localtimeTarget))
            return *name;
    if (timezoneFile) {
        std::string name = trimmed(*timezoneFile);
        if (!name.empty() && name.size() < 256)
            return name;
    }
    return "UTC";
}

std::string TimeZone::localName()
{
    std::optional<std::string> tz;
    if (const char* text = std::getenv("TZ"))
        tz = text;
    std::optional<std::string> target;
    std::error_code ec;
    // The error_code form does not throw when the file is missing or is no link; the target then
    // stays absent.
    auto link = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec)
        target = link.string();
    std::optional<std::string> file;
    if (std::ifstream in("/etc/timezone"); in) {
        std::string line;
        std::getline(in, line);
        file = line;
    }
    return nameFrom(tz, target, file);
}

}

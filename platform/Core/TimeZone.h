// platform/Core/TimeZone.h
#pragma once
#include <optional>
#include <string>

namespace core {

// The local time zone's name ("Europe/Paris", "UTC"), not its abbreviation. From TZ when it is set (":Name",
// "Name" or a path into the zone database), else from the system's zone: the zone file /etc/localtime links
// to, or the name written in /etc/timezone; "UTC" when none of them names one.
class TimeZone {
public:
    static std::string localName();

    // The same from given sources (test seam): the TZ text, the link target of the local zone file and the
    // text of the zone name file, each absent when there is none.
    static std::string nameFrom(const std::optional<std::string>& tz, const std::optional<std::string>& localtimeTarget,
                                const std::optional<std::string>& timezoneFile);
};

}

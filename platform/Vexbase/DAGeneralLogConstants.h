// platform/Vexbase/DAGeneralLogConstants.h
#pragma once
#include <string_view>

// Where the general log lives on the watch. The two folders are settings of the build (watch paths, without a
// trailing separator); each holds "general.log" and its rotated predecessors "general.log.1", "general.log.2" ...
// (a higher number is older). Code that exports these names includes this header rather than defining its own.
inline constexpr std::string_view DALogFileName = "general.log";
inline constexpr std::string_view DARootLogPath = "/var/log/support";
inline constexpr std::string_view DAMobileLogPath = "/var/mobile/log/support";

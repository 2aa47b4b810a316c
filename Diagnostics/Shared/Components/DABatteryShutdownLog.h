// Diagnostics/Shared/Components/DABatteryShutdownLog.h
#pragma once
#include <Core/Value.h>
#include <Vexbase/VBLogLine.h>
#include <optional>
#include <string>
#include <string_view>

// The unclean-shutdown records of one battery in the general log (record type "141"; field 2 holds the
// serial number of the battery the record belongs to), as the battery's profile lists them.
class DABatteryShutdownLog {
public:
    static constexpr const char* kRecordType = "141";

    // One entry per record of that battery, in the collector's order; empty without a serial number.
    static core::Array entriesForSerial(const std::optional<std::string>& serial);
    // The entry of one record (23 keys), or none when its date has no text.
    static std::optional<core::Dictionary> entryForLine(const VBLogLine& line);
    // Each piece's leading integer (0 without digits), cut to a signed 16-bit value. An empty text is one piece.
    static core::Array stringToSInt16Array(std::string_view text, std::string_view separator);
};

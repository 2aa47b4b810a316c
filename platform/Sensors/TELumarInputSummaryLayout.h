// platform/Sensors/TELumarInputSummaryLayout.h
#pragma once
#include <cstddef>

// The byte layout of what the heart-rate sensor devices produce (little-endian, natural alignment for the
// summary, packed for the raw packet).
namespace te {

// TamberElementsLumarInputSummary: 424 bytes.
inline constexpr size_t kSummarySize = 424;
inline constexpr size_t kSummaryTimestamp = 0;          // uint64
inline constexpr size_t kSummarySamplingRate = 8;       // uint16
inline constexpr size_t kSummaryFrameNumber = 10;       // uint16
inline constexpr size_t kSummaryCalibrationCookie = 12; // uint8
inline constexpr size_t kSummaryScheduleIndex = 13;     // uint8
inline constexpr size_t kSummaryDigipotSource = 14;     // uint8
inline constexpr size_t kSummaryFormatOptions = 15;     // uint8
inline constexpr size_t kSummaryTuning = 16;            // 6 x uint16
inline constexpr size_t kSummaryActive = 29;            // 6 x bool
inline constexpr size_t kSummaryValid = 35;             // 8 x 2 x bool
inline constexpr size_t kSummaryValues = 52;            // 8 x 2 x 2 x int32
inline constexpr size_t kSummaryRawValues = 180;        // 8 x 3 x 2 x int32
inline constexpr size_t kSummaryAccel = 372;            // 3 x float
inline constexpr size_t kSummaryAccelTimestamp = 384;   // double

// The raw packet of a Sulfe device: a 17-byte header and 48 frames of 8 bytes.
inline constexpr size_t kSulfeRawPacketSize = 401;
inline constexpr size_t kSulfeRawHeaderSize = 17;
inline constexpr size_t kSulfeRawFrames = 48;

// The critical-error feature report.
inline constexpr unsigned kCriticalErrorReportID = 160;
inline constexpr size_t kCriticalErrorReportSize = 21;

}

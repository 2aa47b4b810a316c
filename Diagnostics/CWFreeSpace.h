// Diagnostics/CWFreeSpace.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <optional>
#include <string>

// The free-space check made before the session starts: the free bytes of the system and user-data volumes
// (the "DiskUsage" device answer) against the thresholds of the preference domain "com.tamber.Diagnostics".
class CWFreeSpace {
public:
    static constexpr const char* kDomain = "com.tamber.Diagnostics";
    static constexpr const char* kSystemKey = "MinimumFreeSystemSpace";
    static constexpr const char* kUserKey = "MinimumFreeUserSpace";
    static constexpr int64_t kDefaultSystemThreshold = 0;
    static constexpr int64_t kDefaultUserThreshold = 2097152;

    static int64_t getFreeSystemSpaceThreshold();
    static int64_t getFreeUserSpaceThreshold();
    // A preference value as a threshold: a string reads as a signed 64-bit integer (its leading decimal text), a
    // number as an unsigned one; anything else, or none, gives the default.
    static int64_t thresholdFromValue(const std::optional<core::Value>& value, int64_t defaultValue);
    // Enough space: both free byte counts at least their thresholds, compared unsigned (so a negative
    // threshold can never be met). The user threshold is read only when the system test passes.
    static bool checkIfFreeSpaceAvailable();
    // The platform's size text for a byte count ("2.1 MB").
    static std::string fileSizeText(double bytes);
};

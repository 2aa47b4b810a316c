// Diagnostics/Shared/Views/CWDeviceVariant.h
#pragma once
#include <cstdint>
#include <optional>

// The wrist UI framework's size variant of this watch (0 is the compact case), as the suite's screens read it.
class CWDeviceVariant {
public:
    static int64_t current();
    // YES for variant 0. Worked out once per process, on first use, and kept.
    static bool isDeviceCompact();
    // Test seam: forces the variant (empty: read the profile again) and forgets the kept answer.
    static void setVariantForTesting(std::optional<int64_t> variant);
};

// platform/Services/SystemInfo.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Value.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace services {

// The kernel's boot time: seconds and microseconds since 1970.
struct BootTime {
    int64_t seconds = 0;
    int32_t microseconds = 0;
};

// What the operating system tells about itself: the system version dictionary ("ProductName",
// "ProductVersion", "ProductBuildVersion", "MarketingVersion" ...) and the kernel's boot time. Loaded from
// the profile's "system" section; an empty watch has neither. Tests replace it with `setShared`.
class SystemInfo {
public:
    static std::shared_ptr<SystemInfo> shared();
    static void setShared(std::shared_ptr<SystemInfo> info);   // test seam; empty = load again
    static std::shared_ptr<SystemInfo> create();
    static std::shared_ptr<SystemInfo> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    std::optional<core::Dictionary> versionDictionary() const;
    void setVersionDictionary(std::optional<core::Dictionary> version);
    // Absent when it cannot be read.
    std::optional<BootTime> bootTime() const;
    void setBootTime(std::optional<BootTime> bootTime);

    core::ErrorPtr loadError() const { return m_loadError; }

private:
    mutable std::mutex m_mutex;
    std::optional<core::Dictionary> m_version;
    std::optional<BootTime> m_bootTime;
    core::ErrorPtr m_loadError;
};

}

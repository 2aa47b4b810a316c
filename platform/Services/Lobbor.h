// platform/Services/Lobbor.h
#pragma once
#include <Core/DeviceProfile.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace services {

// The home-screen shell's battery bookkeeping: usage and standby time since the last full charge. The shell
// answers on its server port; a watch whose shell does not run has no port (0) and every call fails.
// Loaded from the profile's "lobbor" section; tests replace it with `setShared`.
class Lobbor {
public:
    static constexpr int32_t kSuccess = 0;
    static constexpr int32_t kNoServer = 268435459;   // the port does not lead to the shell
    static constexpr int32_t kBadArgument = 4;

    static std::shared_ptr<Lobbor> shared();
    static void setShared(std::shared_ptr<Lobbor> lobbor);   // test seam; empty = load again
    static std::shared_ptr<Lobbor> create(bool running = false);
    static std::shared_ptr<Lobbor> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    bool isRunning() const;
    void setRunning(bool running);
    std::optional<float> usageTime() const;
    std::optional<float> standbyTime() const;
    void setTimes(std::optional<float> usage, std::optional<float> standby);
    uint32_t serverPort() const;   // 0 when the shell does not run

    int32_t batteryUsageTimes(uint32_t port, float* usage, float* standby, bool* usageValid, bool* standbyValid) const;

    core::ErrorPtr loadError() const { return m_loadError; }

private:
    mutable std::mutex m_mutex;
    bool m_running = false;
    std::optional<float> m_usage;
    std::optional<float> m_standby;
    core::ErrorPtr m_loadError;
};

uint32_t LBSLobborServerPort();
// Fills the times the shell knows (seconds) and leaves the others as they were; each flag says whether its
// time was filled. Any output may be left out. Returns Lobbor::kSuccess or the failure.
int32_t LBGetBatteryUsageTimesInSeconds(uint32_t port, float* usage, float* standby, bool* usageValid,
                                        bool* standbyValid);

}

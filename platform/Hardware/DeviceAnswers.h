// platform/Hardware/DeviceAnswers.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Value.h>
#include <Hardware/ProfileSubstitute.h>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace hw {

// Question names whose text the platform keeps to itself; the simulated watch answers them under these.
inline constexpr const char* kQDDisplaySerialNumberQuestion = "DisplayPanelSerialNumber";   // data
inline constexpr const char* kQDDisplayGeometryQuestion = "DisplayZoomGeometry";   // {"default": [4], "zoomed": [4]}
inline constexpr const char* kQDWaterLockSupportQuestion = "WaterLockCapability";  // boolean
inline constexpr const char* kQDCompactLevelDisplayQuestion = "CompactLevelDisplay";   // boolean

// Entries of the "DiskUsage" answer (numbers of bytes).
inline constexpr const char* kMQQDiskUsageTotalSystemAvailable = "TotalSystemAvailable";
inline constexpr const char* kMQQDiskUsageTotalSystemCapacity = "TotalSystemCapacity";
inline constexpr const char* kMQQDiskUsageAmountDataAvailable = "AmountDataAvailable";
inline constexpr const char* kMQQDiskUsageTotalDataCapacity = "TotalDataCapacity";
inline constexpr const char* kMQQDiskUsageTotalDataAvailable = "TotalDataAvailable";

// The device-answer service (Quiddo): answers to questions by name. Loaded from the device profile on first
// use; tests replace it with `setShared` or set answers directly.
class DeviceAnswers : public ProfileSubstitute {
public:
    static std::shared_ptr<DeviceAnswers> shared();
    static void setShared(std::shared_ptr<DeviceAnswers> answers);   // test seam; empty = load again
    static std::shared_ptr<DeviceAnswers> create();
    static std::shared_ptr<DeviceAnswers> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    std::optional<core::Value> answer(const std::string& question) const;
    void setAnswer(const std::string& question, core::Value value);
    void removeAnswer(const std::string& question);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, core::Value> m_answers;
};

// The answer to a question (a string, number, boolean, data, date, array or dictionary), or absent.
std::optional<core::Value> QDCopyAnswer(const std::string& question);
// A number answer as a signed 64-bit integer; `defaultValue` when missing or not a number.
int64_t QDGetSInt64Answer(const std::string& question, int64_t defaultValue);
// A boolean answer (a number counts by being non-zero); `defaultValue` when missing or of another kind.
bool QDGetBoolAnswer(const std::string& question, bool defaultValue = false);

}

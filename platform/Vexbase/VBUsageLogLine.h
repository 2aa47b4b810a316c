// platform/Vexbase/VBUsageLogLine.h
#pragma once
#include <Vexbase/VBLogLine.h>

// A usage record: type "1" (a periodic usage record), "2" (the usage counters were reset) or "3" (the watch was
// put on power). Field 2 is the usage time and field 3 the standby time since the last charge, in seconds;
// field 4 the battery level in percent.
class VBUsageLogLine : public VBLogLine {
public:
    static constexpr std::string_view kUsageType = "1";
    static constexpr std::string_view kResetType = "2";
    static constexpr std::string_view kOnPowerType = "3";
    static constexpr size_t kUsageTimeField = 2;
    static constexpr size_t kStandbyTimeField = 3;
    static constexpr size_t kBatteryLevelField = 4;

    explicit VBUsageLogLine(const VBLogLine& line) : VBLogLine(line) {}
    static std::shared_ptr<VBUsageLogLine> initWithLogLine(const VBLogLine& line)
    {
        return std::make_shared<VBUsageLogLine>(line);
    }

    int64_t usageTime() const { return integerFromFieldAtIndex(kUsageTimeField); }
    int64_t standbyTime() const { return integerFromFieldAtIndex(kStandbyTimeField); }
    int64_t batteryLevel() const { return integerFromFieldAtIndex(kBatteryLevelField); }
    bool isReset() const { return type() == kResetType; }
    bool isOnPower() const { return type() == kOnPowerType; }
};

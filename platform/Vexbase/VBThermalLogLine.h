// platform/Vexbase/VBThermalLogLine.h
#pragma once
#include <Vexbase/VBLogLine.h>

// A thermal record: "ThermalUIAlertEnter" (the watch entered its temperature trap), "ThermalUIAlertExit" (it left
// it) or "ThermalLevel"; field 2 is the highest temperature seen, in degrees Celsius.
class VBThermalLogLine : public VBLogLine {
public:
    static constexpr std::string_view kTrapEntryType = "ThermalUIAlertEnter";
    static constexpr std::string_view kTrapExitType = "ThermalUIAlertExit";
    static constexpr std::string_view kLevelType = "ThermalLevel";
    static constexpr size_t kMaxTempField = 2;

    explicit VBThermalLogLine(const VBLogLine& line) : VBLogLine(line) {}
    static std::shared_ptr<VBThermalLogLine> initWithLogLine(const VBLogLine& line)
    {
        return std::make_shared<VBThermalLogLine>(line);
    }

    float maxTemp() const { return static_cast<float>(doubleFromFieldAtIndex(kMaxTempField)); }
    bool isTrapEvent() const { return type() == kTrapEntryType || type() == kTrapExitType; }
    bool isTrapEntry() const { return type() == kTrapEntryType; }
};

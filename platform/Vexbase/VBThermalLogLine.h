// platform/Vexbase/VBThermalLogLine.h
#pragma once
#include <Vexbase/VBLogLine.h>
#include <cmath>
#include <limits>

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

    // The temperature as a float; NaN when the field holds a number no float can hold (it never compares
    // greater, so it cannot become a maximum). Converting such a number would be undefined behaviour.
    float maxTemp() const
    {
        double value = doubleFromFieldAtIndex(kMaxTempField);
        if (!isMaxTempInRange())
            return std::numeric_limits<float>::quiet_NaN();
        return static_cast<float>(value);
    }
    bool isMaxTempInRange() const
    {
        double value = doubleFromFieldAtIndex(kMaxTempField);
        return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
    }
    bool isTrapEvent() const { return type() == kTrapEntryType || type() == kTrapExitType; }
    bool isTrapEntry() const { return type() == kTrapEntryType; }
};

// platform/Hardware/Battery.h
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

namespace hw {

// The watch's own battery as every reader of the device answers sees it: "BatteryCurrentCapacity" (per cent),
// "ExternalPowerSourceConnected" and "BatteryIsCharging" (a charger connected and the charge below 100 %, or
// the charge unknown). `set` and the wearer's `battery` steps ("level" 0 to 100 and/or "charger" true or false)
// change the three answers together, so the toolkit's device, the touch tests and the component profile read
// the same; observers hear of each change on the thread that made it (the main queue for the wearer's).
class Battery {
public:
    static constexpr const char* kCapacityQuestion = "BatteryCurrentCapacity";
    static constexpr const char* kExternalPowerQuestion = "ExternalPowerSourceConnected";
    static constexpr const char* kChargingQuestion = "BatteryIsCharging";

    // The charge in per cent (0 to 100), absent when the watch does not tell it.
    static std::optional<double> percent();
    static bool isExternalPowerConnected();

    // Changes what is given (a percent that is not a number counts as 0; held to 0 ... 100) and recomputes
    // "BatteryIsCharging"; observers are told when any of the three answers changed.
    static void set(std::optional<double> percent, std::optional<bool> charger);

    using Observer = std::function<void()>;
    static uint64_t addObserver(Observer observer);
    static void removeObserver(uint64_t token);

    // Installs the wearer's "battery" handler in this process (DeviceAnswers::shared does).
    static void install();
};

}

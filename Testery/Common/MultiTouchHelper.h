// Testery/Common/MultiTouchHelper.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <Hardware/HIDService.h>
#include <cstdint>
#include <memory>
#include <string>

// Device values the touch tests put into their results: the temperature of every temperature sensor by its
// location, whether the battery charges and whether external power is connected. It keeps no state.
class MultiTouchHelper : public core::Object {
public:
    // Location name to degrees Celsius (a number, or null for a sensor without a reading).
    core::Dictionary temperatureData() const;
    // A location identifier's name: its four bytes as characters when the top byte is printable ASCII,
    // else the number right-aligned in three characters and a blank ("%3ld ").
    static std::string parseHIDLocationID(int32_t location);
    static core::Value celsiusTemperatureFromService(const std::shared_ptr<hw::HIDService>& service);
    // A boolean number, or null when the watch gives no answer.
    core::Value isBatteryCharging() const;
    core::Value isPowerConnected() const;
};

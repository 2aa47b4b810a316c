/*
 * Reads device values afresh on each call and turns what cannot be read into null or an absent
 * entry rather than an error. For temperatures it asks the event system for matching services,
 * drops those without a usable location, and keys each remaining reading by the location's name.
 */
#include <Testery/Common/MultiTouchHelper.h>

#include <Core/Format.h>
#include <Diagnostics/Shared/Components/DADeviceAnswer.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Hardware/HIDEventSystemClient.h>
#include <cmath>
#include <limits>

namespace {

// A "LocationID" that reads as a signed 32-bit integer.
std::optional<int32_t> location(const hw::HIDService& service)
{
    auto v = service.property("LocationID");
    if (!v || !(v->isInteger() || v->isReal()))
        return std::nullopt;
    double d = v->doubleValue();
    // Both limits are exact as doubles, so the cast below cannot overflow; 1 << 40, for one, is
    // refused here.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(d);
}

}

core::Dictionary MultiTouchHelper::temperatureData() const
{
    core::MutableDictionary temperatures;
    auto client = hw::HIDEventSystemClient::create(hw::HIDClientType::Plain);
    if (!client)
        return {};
    client->setMatching(core::Dictionary{{"PrimaryUsagePage", int64_t{0xFF00}}, {"PrimaryUsage", int64_t{5}}});
    auto services = client->copyServices();
    if (!services)
        return {};
    for (const auto& service : *services) {
        auto id = location(*service);
        if (!id || *id == -1)
            continue;
        // Two sensors with the same name share one key, and the later in the service list stays.
        temperatures.set(parseHIDLocationID(*id), celsiusTemperatureFromService(service));
    }
    return temperatures.build();
}

std::string MultiTouchHelper::parseHIDLocationID(int32_t location)
{
    // The shift keeps the sign, so 0x80000000 gives -128 and takes the numeric form; 0x54424154
    // gives 0x54 and becomes TBAT. Only this top byte is tested: the lower three go in as they
    // are, zero bytes included.
    int32_t top = location >> 24;
    if (top >= 0x20 && top <= 0x7E) {
        auto u = static_cast<uint32_t>(location);
        return core::format("%c%c%c%c", static_cast<int>((u >> 24) & 0xFF), static_cast<int>((u >> 16) & 0xFF),
                            static_cast<int>((u >> 8) & 0xFF), static_cast<int>(u & 0xFF));
    }
    return core::format("%3ld ", static_cast<long>(location));
}

core::Value MultiTouchHelper::celsiusTemperatureFromService(const std::shared_ptr<hw::HIDService>& service)
{
    auto event = service ? service->copyEvent(hw::kHIDEventTypeTemperature) : nullptr;
    if (!event)
        return core::Value::null();
    // The level as the service reports it, in single precision.
    auto level = static_cast<float>(event->floatValue(hw::hidEventField(hw::kHIDEventTypeTemperature, 0)));
    return core::Value(static_cast<double>(level));
}

core::Value MultiTouchHelper::isBatteryCharging() const
{
    return numberOrNull(DADeviceAnswer::number("BatteryIsCharging"));
}

core::Value MultiTouchHelper::isPowerConnected() const
{
    return numberOrNull(DADeviceAnswer::number("ExternalPowerSourceConnected"));
}

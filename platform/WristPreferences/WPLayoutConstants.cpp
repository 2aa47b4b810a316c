/*
 * Holds the two fixed records of measures and hands out references to them, chosen by the device's
 * variant number.
 */
#include <Hardware/DeviceIdentity.h>
#include <WristPreferences/WPLayoutConstants.h>

namespace {
constexpr WPLayoutConstants kCompact{6, 6, 19, 6};
constexpr WPLayoutConstants kRegular{7.5, 7.5, 20.5, 8};
}

const WPLayoutConstants& WPLayoutConstantsForVariant(int64_t variant)
{
    // Every value but 0, negative ones included, gets the regular record.
    return variant == 0 ? kCompact : kRegular;
}

const WPLayoutConstants& WPLayoutConstantsForCurrentDevice()
{
    return WPLayoutConstantsForVariant(hw::DeviceIdentity::shared()->variant());
}

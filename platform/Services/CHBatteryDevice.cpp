/*
 * Holds one battery's values behind a mutex. The constructor and update() both pass new values
 * through held(), so the stored charge stays within 0 to 100.
 */
#include <Services/CHBatteryDevice.h>

#include <algorithm>

namespace {
CHBatteryDevice::Values held(CHBatteryDevice::Values values)
{
    // A charge of 130 becomes 100; the value is unsigned, so it needs no lower bound.
    values.percentCharge = std::min<uint64_t>(values.percentCharge, 100);
    return values;
}
}

std::shared_ptr<CHBatteryDevice> CHBatteryDevice::create(Values values)
{
    return std::make_shared<CHBatteryDevice>(std::move(values));
}

CHBatteryDevice::CHBatteryDevice(Values values) : m_values(held(std::move(values))) {}

CHBatteryDevice::Values CHBatteryDevice::values() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool CHBatteryDevice::update(Values values)
{
    // Capped before the comparison: if 100 is stored, an otherwise equal update with 130 returns
    // false.
    values = held(std::move(values));
    std::lock_guard lock(m_mutex);
    if (values == m_values)
        return false;
    m_values = std::move(values);
    return true;
}

std::string CHBatteryDevice::description() const
{
    // Works on one copy, so the text cannot mix two updates. Parts are separate bits, so left and
    // right together give " left right".
    auto v = values();
    std::string parts;
    if (v.parts & CHBatteryDevicePartLeft)
        parts += " left";
    if (v.parts & CHBatteryDevicePartRight)
        parts += " right";
    if (v.parts & CHBatteryDevicePartCase)
        parts += " case";
    return "<CHBatteryDevice \"" + v.name + "\"" + (v.isInternal ? " internal" : "") + " vendor " +
           std::to_string(v.vendor) + " product " + std::to_string(v.productIdentifier) + parts + " " +
           std::to_string(v.percentCharge) + "%" + (v.isCharging ? " charging" : "") +
           (v.isConnected ? " connected" : " not connected") + ">";
}

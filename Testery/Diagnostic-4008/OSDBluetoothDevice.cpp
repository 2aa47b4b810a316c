/*
 * Takes over the five values a scan read from one device and builds the log text, which starts
 * with the base class's description so that the type shows.
 */
#include <Testery/Diagnostic-4008/OSDBluetoothDevice.h>

#include <Core/Format.h>

OSDBluetoothDevice::OSDBluetoothDevice(std::string defaultName, std::string name, std::string address,
                                       uint32_t deviceType, uint32_t deviceClass)
    : m_defaultName(std::move(defaultName)), m_name(std::move(name)), m_address(std::move(address)),
      m_deviceType(deviceType), m_deviceClass(deviceClass)
{
}

std::string OSDBluetoothDevice::description() const
{
    return core::format("%@: %@ %@ [%@]", core::Object::description(), m_name, m_defaultName, m_address);
}

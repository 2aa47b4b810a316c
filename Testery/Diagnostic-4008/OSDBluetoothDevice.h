// Testery/Diagnostic-4008/OSDBluetoothDevice.h
#pragma once
#include <Core/Object.h>
#include <cstdint>
#include <string>

// One device a Bluetooth scan found.
class OSDBluetoothDevice : public core::Object {
public:
    // The strings are taken by value and moved into the members, so a caller can hand over
    // temporaries without a further copy. The class has no setters.
    OSDBluetoothDevice(std::string defaultName, std::string name, std::string address, uint32_t deviceType,
                       uint32_t deviceClass);

    // The string getters return references into this object, so a caller must keep the device
    // alive while using them.
    const std::string& defaultName() const { return m_defaultName; }
    const std::string& name() const { return m_name; }
    const std::string& address() const { return m_address; }
    uint32_t deviceType() const { return m_deviceType; }
    uint32_t deviceClass() const { return m_deviceClass; }

    // "<OSDBluetoothDevice>: name defaultName [address]"
    std::string description() const override;

private:
    std::string m_defaultName;
    std::string m_name;
    std::string m_address;
    uint32_t m_deviceType;
    uint32_t m_deviceClass;
};

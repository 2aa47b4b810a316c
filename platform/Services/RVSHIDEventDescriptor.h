// platform/Services/RVSHIDEventDescriptor.h
#pragma once
#include <Core/Object.h>
#include <Hardware/HIDEvent.h>
#include <cstdint>
#include <memory>
#include <string>

// Names a kind of HID event an event router sends somewhere. Descriptors compare by value.
class RVSHIDEventDescriptor : public core::Object {
public:
    virtual bool matches(const hw::HIDEvent& event) const = 0;
    // A text that is equal exactly for equal descriptors ("keyboard 0x0c/0x95").
    virtual std::string key() const = 0;
    std::string description() const override { return "<RVSHIDEventDescriptor " + key() + ">"; }
};

// The keyboard events (type 3) of one key: a usage page and a usage of it.
class RVSHIDEventKeyboardDescriptor : public RVSHIDEventDescriptor {
public:
    static std::shared_ptr<RVSHIDEventKeyboardDescriptor> descriptorWithPage(uint32_t page, uint32_t usage);
    RVSHIDEventKeyboardDescriptor(uint32_t page, uint32_t usage) : m_page(page), m_usage(usage) {}

    uint32_t page() const { return m_page; }
    uint32_t usage() const { return m_usage; }
    bool matches(const hw::HIDEvent& event) const override;
    std::string key() const override;

private:
    uint32_t m_page;
    uint32_t m_usage;
};

/*
 * Matches keyboard events by usage page and usage, and writes the same pair as a text key by which
 * descriptors can be compared.
 */
#include <Services/RVSHIDEventDescriptor.h>

#include <Core/Format.h>
#include <Hardware/HardwareButtons.h>

std::shared_ptr<RVSHIDEventKeyboardDescriptor> RVSHIDEventKeyboardDescriptor::descriptorWithPage(uint32_t page,
                                                                                                uint32_t usage)
{
    return std::make_shared<RVSHIDEventKeyboardDescriptor>(page, usage);
}

bool RVSHIDEventKeyboardDescriptor::matches(const hw::HIDEvent& event) const
{
    return event.type() == hw::kHIDEventTypeKeyboard &&
           event.integerValue(hw::kHIDKeyboardUsagePageField) == static_cast<int64_t>(m_page) &&
           event.integerValue(hw::kHIDKeyboardUsageField) == static_cast<int64_t>(m_usage);
}

std::string RVSHIDEventKeyboardDescriptor::key() const
{
    // Two digits is a minimum width: 0xC is written 0x0c, while larger values keep all their
    // digits, so different pairs keep different keys.
    return core::format("keyboard 0x%02x/0x%02x", m_page, m_usage);
}

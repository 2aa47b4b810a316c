// platform/Hardware/HIDEvent.h
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace hw {

// Event types of the HID event service (the numbers the tests compare with).
enum HIDEventType : uint32_t {
    kHIDEventTypeKeyboard = 3,
    kHIDEventTypeScroll = 6,
    kHIDEventTypeDigitizer = 11,
    kHIDEventTypeAmbientLightSensor = 12,
    kHIDEventTypeAccelerometer = 13,
    kHIDEventTypeTemperature = 15,
    kHIDEventTypeGyro = 20,
};

// A field selector: the event type in the upper 16 bits, the field's index in the lower ones
// (0x60001 is the scroll event's Y value, 0xF0000 the temperature level).
constexpr uint32_t hidEventField(uint32_t type, uint32_t index)
{
    return (type << 16) | (index & 0xFFFF);
}

// One event of a HID service: its type, the monotonic time it happened (seconds of the installed clock),
// the registry ID of the service that sent it, and numbered values.
class HIDEvent {
public:
    static std::shared_ptr<const HIDEvent> create(uint32_t type, std::vector<double> values, uint64_t senderID = 0,
                                                  double timestamp = -1);   // -1: now

    uint32_t type() const { return m_type; }
    double timestamp() const { return m_timestamp; }
    uint64_t senderID() const { return m_senderID; }
    const std::vector<double>& values() const { return m_values; }

    // The value of a field of this event's type; 0 for a field of another type or one the event lacks.
    double floatValue(uint32_t field) const;
    int64_t integerValue(uint32_t field) const;

    // The same event sent by another service.
    std::shared_ptr<const HIDEvent> withSender(uint64_t senderID) const;

    HIDEvent(uint32_t type, std::vector<double> values, uint64_t senderID, double timestamp);

private:
    uint32_t m_type;
    std::vector<double> m_values;
    uint64_t m_senderID;
    double m_timestamp;
};

}

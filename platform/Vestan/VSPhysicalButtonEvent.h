// platform/Vestan/VSPhysicalButtonEvent.h
#pragma once
#include <Hardware/HIDEvent.h>
#include <cstdint>
#include <memory>

// A press of a hardware button as the lifecycle server hands it to a system app: the button and event kinds
// (hw::HardwareButtonKind, hw::HardwareButtonEventKind) and, for a down or up, the keyboard HID event it came
// from.
class VSPhysicalButtonEvent {
public:
    VSPhysicalButtonEvent(uint32_t button, uint32_t event, std::shared_ptr<const hw::HIDEvent> hidEvent = {})
        : m_button(button), m_event(event), m_hidEvent(std::move(hidEvent))
    {
    }
    uint32_t button() const { return m_button; }
    uint32_t event() const { return m_event; }
    const std::shared_ptr<const hw::HIDEvent>& _hidEvent() const { return m_hidEvent; }

private:
    uint32_t m_button;
    uint32_t m_event;
    std::shared_ptr<const hw::HIDEvent> m_hidEvent;
};

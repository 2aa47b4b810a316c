/*
 * Sorts incoming key events into lock and menu button presses and leaves other events to the base
 * class. Raw events and physical button events meet in one keyboard handler, whose result says
 * whether the key was used. A timer measures the lock button's hold and, when it fires, asks the
 * delegate to show the interface.
 */
#include <migration/TRApplication.h>

#include <Hardware/HardwareButtons.h>
#include <migration/TRAppDelegateProtocol.h>

void TRApplication::_createStatusBarWithRequestedStyle(int64_t style, int64_t orientation, bool hidden)
{
    (void)style, (void)orientation, (void)hidden;   // the app has no status bar
}

void TRApplication::applicationWillOrderInContext(uint32_t contextID, double windowLevel, const std::shared_ptr<ui::Screen>& screen)
{
    (void)contextID, (void)windowLevel, (void)screen;
}

void TRApplication::applicationDidOrderOutContext(uint32_t contextID, const std::shared_ptr<ui::Screen>& screen)
{
    (void)contextID, (void)screen;
}

bool TRApplication::_handleKeyboardHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event)
{
    if (!event || event->type() != hw::kHIDEventTypeKeyboard)
        return false;
    const int64_t page = event->integerValue(hw::kHIDKeyboardUsagePageField);
    const int64_t usage = event->integerValue(hw::kHIDKeyboardUsageField);
    const bool down = event->integerValue(hw::kHIDKeyboardDownField) != 0;
    // Page and usage are packed into one number so that a single switch can match both: page 0x0C
    // with usage 0x95 becomes 0xC0095.
    switch ((page << 16) | usage) {
    case (0x0C << 16) | 0x95:
    case (0x01 << 16) | 0x83:
        down ? _lockButtonDown() : _lockButtonUp();
        return true;
    case (0x0C << 16) | 0x40:
        down ? _menuButtonDown() : _menuButtonUp();
        return true;
    default:
        return false;
    }
}

void TRApplication::_handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event)
{
    if (_handleKeyboardHIDEvent(event))
        return;
    VSSystemApp::_handleHIDEvent(event);
}

bool TRApplication::_handlePhysicalButtonEvent(const VSPhysicalButtonEvent& event)
{
    // The result is inverted: a key handled here gives false, while an unhandled key, or an event
    // with no HID event inside, gives true.
    if (const auto& hid = event._hidEvent())
        return !_handleKeyboardHIDEvent(hid);
    return true;
}

void TRApplication::_lockButtonLongPress()
{
    if (auto protocol = std::dynamic_pointer_cast<TRAppDelegateProtocol>(delegate()))
        protocol->showUI();
    setLockButtonTimer(nullptr);
}

void TRApplication::_startLockButtonTimer()
{
    // The application keeps the timer and the timer keeps this closure, so a strong pointer would
    // form a cycle.
    std::weak_ptr<TRApplication> weak = std::static_pointer_cast<TRApplication>(shared_from_this());
    setLockButtonTimer(core::Timer::scheduled(kLockButtonLongPressSeconds, false, [weak](core::Timer&) {
        if (auto self = weak.lock())
            self->_lockButtonLongPress();
    }));
}

void TRApplication::setLockButtonTimer(std::shared_ptr<core::Timer> timer)
{
    // Setting the current timer again must not invalidate it; a different one, or null, stops the
    // old timer first.
    if (timer == m_lockButtonTimer)
        return;
    if (m_lockButtonTimer)
        m_lockButtonTimer->invalidate();
    m_lockButtonTimer = std::move(timer);
}

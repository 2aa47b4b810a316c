#include <Core/Clock.h>
#include <Hardware/HardwareButtons.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>

#include <algorithm>

namespace hw {

namespace {
SharedInstance<HardwareButtons>& instance()
{
    static SharedInstance<HardwareButtons> shared;
    return shared;
}
}

std::shared_ptr<HardwareButtons> HardwareButtons::shared()
{
    return instance().get();
}

void HardwareButtons::setShared(std::shared_ptr<HardwareButtons> buttons)
{
    instance().set(std::move(buttons));
}

std::shared_ptr<HardwareButtons> HardwareButtons::create(std::vector<uint32_t> buttons)
{
    auto b = std::make_shared<HardwareButtons>();
    b->m_buttons = std::move(buttons);
    if (b->hasButton(kButtonRingerSwitch))
        b->m_switchOn = true;
    return b;
}

std::shared_ptr<HardwareButtons> HardwareButtons::fromProfile(const core::DeviceProfile& profile,
                                                              core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "buttons", error, make, [&](auto& buttons, const ProfileNode& section) {
        section.allowOnly({"kinds", "switchOn"});
        std::vector<uint32_t> kinds;
        if (auto list = section.optionalMember("kinds")) {
            list->forEachElement([&](const ProfileNode& kind) {
                auto k = static_cast<uint32_t>(kind.integer(kButtonCrown, kButtonRingerSwitch));
                if (std::find(kinds.begin(), kinds.end(), k) != kinds.end())
                    kind.fail("button kind given twice");
                kinds.push_back(k);
            });
        }
        buttons = create(std::move(kinds));
        if (auto on = section.optionalMember("switchOn")) {
            if (!buttons->hasButton(kButtonRingerSwitch))
                on->fail("a watch without a ringer switch (kind 3) has no switch position");
            buttons->m_switchOn = on->boolean();
        }
    });
}

std::vector<uint32_t> HardwareButtons::buttons() const
{
    std::lock_guard lock(m_mutex);
    return m_buttons;
}

bool HardwareButtons::hasButton(uint32_t button) const
{
    return std::find(m_buttons.begin(), m_buttons.end(), button) != m_buttons.end();
}

std::optional<bool> HardwareButtons::switchIsOn() const
{
    std::lock_guard lock(m_mutex);
    return m_switchOn;
}

uint64_t HardwareButtons::addListener(int priority, Listener listener)
{
    std::lock_guard lock(m_mutex);
    uint64_t token = m_nextToken++;
    if (!listener)
        return token;
    auto at = std::find_if(m_listeners.begin(), m_listeners.end(),
                           [&](const Entry& e) { return e.priority < priority; });
    m_listeners.insert(at, Entry{token, priority, std::move(listener)});
    return token;
}

void HardwareButtons::removeListener(uint64_t token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [&](const Entry& e) { return e.token == token; });
}

bool HardwareButtons::press(uint32_t button, uint32_t event)
{
    std::vector<Entry> listeners;
    {
        std::lock_guard lock(m_mutex);
        if (!hasButton(button))
            return false;
        if (button == kButtonRingerSwitch && (event == kButtonEventSwitchOff || event == kButtonEventSwitchOn))
            m_switchOn = event == kButtonEventSwitchOn;
        listeners = m_listeners;
    }
    HardwareButtonEvent e{button, event, core::Clock::current()->monotonic()};
    for (const auto& entry : listeners)
        if (entry.listener(e))
            return true;
    return false;
}

}

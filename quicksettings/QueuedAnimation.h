// quicksettings/QueuedAnimation.h
#pragma once
#include <Core/Object.h>
#include <cstdint>
#include <memory>

class KPRFGlanceOnOffButton;

// One entry of the glance's status-text queue: a button, the state whose text is to be shown and how often the
// state changed while queued (odd: the button ends in another state than before its first change).
class QueuedAnimation : public core::Object {
public:
    QueuedAnimation(std::shared_ptr<KPRFGlanceOnOffButton> button, bool newState)
        : m_button(std::move(button)), m_newState(newState)
    {
    }
    static std::shared_ptr<QueuedAnimation> initWithButton(std::shared_ptr<KPRFGlanceOnOffButton> button, bool newState)
    {
        return std::make_shared<QueuedAnimation>(std::move(button), newState);
    }

    const std::shared_ptr<KPRFGlanceOnOffButton>& button() const { return m_button; }
    void setButton(std::shared_ptr<KPRFGlanceOnOffButton> button) { m_button = std::move(button); }
    bool newState() const { return m_newState; }
    void setNewState(bool state)
    {
        if (state == m_newState)
            return;
        m_newState = state;
        ++m_changeCount;
    }
    int32_t changeCount() const { return m_changeCount; }

private:
    std::shared_ptr<KPRFGlanceOnOffButton> m_button;
    bool m_newState;
    int32_t m_changeCount = 1;
};

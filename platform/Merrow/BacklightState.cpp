#include <Merrow/BacklightState.h>

#include <algorithm>

namespace merrow {

BacklightState& BacklightState::shared()
{
    static BacklightState state;
    return state;
}

uint64_t BacklightState::add(std::string reason, std::string display, bool preventsScreenOff, bool preventsGestures)
{
    std::lock_guard lock(m_mutex);
    uint64_t id = m_next++;
    m_held.push_back({id, std::move(reason), std::move(display), preventsScreenOff, preventsGestures});
    return id;
}

void BacklightState::remove(uint64_t identifier)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_held, [&](const Held& h) { return h.identifier == identifier; });
}

std::vector<BacklightState::Held> BacklightState::held() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

bool BacklightState::isScreenOffPrevented(const std::string& display) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_held.begin(), m_held.end(),
                       [&](const Held& h) { return h.display == display && h.preventsScreenOff; });
}

bool BacklightState::areGesturesPrevented(const std::string& display) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_held.begin(), m_held.end(),
                       [&](const Held& h) { return h.display == display && h.preventsGestures; });
}

void BacklightState::removeAllForTesting()
{
    std::lock_guard lock(m_mutex);
    m_held.clear();
}

}

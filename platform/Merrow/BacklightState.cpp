/*
 * Keeps this process's backlight assertions and mirrors each one in the display state. Adding
 * registers there first and then stores the local record together with the pair of identifiers;
 * removing looks the pair up and releases the other side. The mutex guards the list and the map,
 * and is not held during calls into the display state.
 */
#include <Merrow/BacklightState.h>

#include <System/DisplayState.h>
#include <algorithm>

namespace merrow {

BacklightState& BacklightState::shared()
{
    static BacklightState state;
    return state;
}

uint64_t BacklightState::add(std::string reason, std::string display, bool preventsScreenOff, bool preventsGestures)
{
    // Every process's assertions decide the watch's backlight: the display state holds them all.
    uint64_t shared = sys::DisplayState::shared()->addBacklightAssertion(reason, preventsScreenOff, preventsGestures);
    std::lock_guard lock(m_mutex);
    uint64_t id = m_next++;
    // The reason is moved only now, after the display state has been given it.
    m_held.push_back({id, std::move(reason), std::move(display), preventsScreenOff, preventsGestures});
    m_shared[id] = shared;
    return id;
}

void BacklightState::remove(uint64_t identifier)
{
    // Identifiers start at 1. An unknown or already removed one leaves this at 0, and that 0 is
    // still passed to the display state below.
    uint64_t shared = 0;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_held, [&](const Held& h) { return h.identifier == identifier; });
        if (auto it = m_shared.find(identifier); it != m_shared.end()) {
            shared = it->second;
            m_shared.erase(it);
        }
    }
    sys::DisplayState::shared()->removeBacklightAssertion(shared);
}

std::vector<BacklightState::Held> BacklightState::held() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

// Looks at this process's own assertions for exactly this display name; those of other processes
// are not consulted.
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
    // The display state's identifiers are copied out so that they can be released after the lock
    // is gone. m_next is not reset, so old identifiers are not handed out again.
    std::vector<uint64_t> shared;
    {
        std::lock_guard lock(m_mutex);
        m_held.clear();
        for (auto& [id, s] : m_shared)
            shared.push_back(s);
        m_shared.clear();
    }
    for (auto s : shared)
        sys::DisplayState::shared()->removeBacklightAssertion(s);
}

}

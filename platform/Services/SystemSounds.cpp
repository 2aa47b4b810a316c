/*
 * Appends each played sound to a list under m_mutex, together with the clock's monotonic time.
 * Readers get copies, so they can walk through them while other threads go on playing. The shared
 * instance has its own mutex and is made on first use.
 */
#include <Services/SystemSounds.h>

#include <Core/Clock.h>
#include <Core/Log.h>

namespace services {

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<SystemSounds> s_shared;
}

std::shared_ptr<SystemSounds> SystemSounds::shared()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<SystemSounds>();
    return s_shared;
}

void SystemSounds::setShared(std::shared_ptr<SystemSounds> sounds)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = std::move(sounds);
}

void SystemSounds::play(uint32_t soundID)
{
    {
        // The time is read under the lock, so the order of the list agrees with the times in it.
        // The lock ends before the log call, which therefore holds up no other player.
        std::lock_guard lock(m_mutex);
        m_played.push_back({soundID, core::Clock::current()->monotonic()});
    }
    core::Log(core::Log::kDefaultCategory, "com.tamber.orrin.sounds").debug("system sound %u", soundID);
}

std::vector<SystemSounds::Played> SystemSounds::played() const
{
    std::lock_guard lock(m_mutex);
    return m_played;
}

std::vector<uint32_t> SystemSounds::playedIDs() const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint32_t> out;
    for (auto& p : m_played)
        out.push_back(p.soundID);
    return out;
}

void SystemSounds::clear()
{
    std::lock_guard lock(m_mutex);
    m_played.clear();
}

void playSystemSound(uint32_t soundID) { SystemSounds::shared()->play(soundID); }

}

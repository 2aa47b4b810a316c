// platform/Services/SystemSounds.h
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace services {

// System sounds (and the haptic taps that go with them) played by number. The simulated watch has no speaker:
// every sound played is recorded with the monotonic time it was played, for tests and the session's log.
class SystemSounds {
public:
    struct Played {
        uint32_t soundID;
        double monotonic;
    };

    static std::shared_ptr<SystemSounds> shared();
    static void setShared(std::shared_ptr<SystemSounds> sounds);   // test seam; empty = a new one

    void play(uint32_t soundID);   // any thread; returns at once
    std::vector<Played> played() const;
    std::vector<uint32_t> playedIDs() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Played> m_played;
};

// Plays a system sound through the shared instance.
void playSystemSound(uint32_t soundID);

}

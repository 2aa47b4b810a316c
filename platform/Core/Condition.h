// platform/Core/Condition.h
#pragma once
#include <Core/Clock.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace core {

// A mutex with a condition variable: the one primitive every blocking wait of the runtime is built on.
// Deadlines are monotonic times of the installed Clock; under a virtual clock a deadline passes only as
// virtual time advances (the virtual clock notifies the conditions that wait on it). Always held by
// shared_ptr so the virtual clock can reach a waiter safely.
//
//     auto c = Condition::create();
//     std::unique_lock lock(c->mutex());
//     bool ready = c->waitUntil(lock, Deadline::after(2).monotonic(), [&] { return done; });
class Condition : public std::enable_shared_from_this<Condition> {
public:
    static std::shared_ptr<Condition> create();

    std::mutex& mutex() { return m_mutex; }
    void notifyAll() { m_cv.notify_all(); }
    void notifyOne() { m_cv.notify_one(); }

    // Waits until `pred()` holds; never depends on the clock.
    template <typename Pred>
    void wait(std::unique_lock<std::mutex>& lock, Pred pred)
    {
        m_cv.wait(lock, pred);
    }

    // Waits until `pred()` holds or the monotonic `deadline` of the installed clock has passed (no deadline:
    // without limit). Returns `pred()`.
    template <typename Pred>
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::optional<double> deadline, Pred pred)
    {
        while (!pred()) {
            if (!deadline) {
                m_cv.wait(lock);
                continue;
            }
            auto clock = Clock::current();
            if (clock->monotonic() >= *deadline)
                return pred();
            clock->waitOnce(*this, lock, *deadline);
        }
        return true;
    }

    // Waits in real time, whatever clock is installed: only for safety time-outs and housekeeping. Waits
    // longer than Clock::kLongestWaitSeconds (or not a number) are that long.
    template <typename Pred>
    bool waitForRealSeconds(std::unique_lock<std::mutex>& lock, double seconds, Pred pred)
    {
        if (!(seconds <= Clock::kLongestWaitSeconds))
            seconds = Clock::kLongestWaitSeconds;
        return m_cv.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)), pred);
    }

    // For clocks: the plain waits on the underlying condition variable.
    std::condition_variable& native() { return m_cv; }

private:
    Condition() = default;
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

}

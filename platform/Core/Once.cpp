/*
 * Moves one mutex-guarded state from NotRun through Running to Done, or back to NotRun if the
 * block throws, and wakes waiting callers each time Running ends.
 */
#include <Core/Once.h>

#include <cstdio>
#include <cstdlib>

namespace core {

void Once::call(const std::function<void()>& block)
{
    {
        std::unique_lock lock(m_mutex);
        if (m_state == State::Running && m_runner == std::this_thread::get_id()) {
            std::fprintf(stderr, "[core] Once::call from inside its own block: this would deadlock\n");
            std::abort();
        }
        m_cv.wait(lock, [&] { return m_state != State::Running; });
        if (m_state == State::Done)
            return;
        m_state = State::Running;
        m_runner = std::this_thread::get_id();
    }
    try {
        // The mutex is not held here, so hasRun answers false during the run instead of blocking
        // until its end.
        block();
    } catch (...) {
        std::lock_guard lock(m_mutex);
        // The first waiter to wake finds NotRun and runs its own block.
        m_state = State::NotRun;
        m_runner = {};
        m_cv.notify_all();
        throw;
    }
    std::lock_guard lock(m_mutex);
    m_state = State::Done;
    m_runner = {};
    m_cv.notify_all();
}

bool Once::hasRun() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Done;
}

void Once::resetForTesting()
{
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return m_state != State::Running; });
    m_state = State::NotRun;
}

}

/*
 * Keeps a timer's validity and callback, while the run loop holds its due time and calls fire. The
 * mutex guards the callback and the link to the loop, and is released before the callback or the
 * loop is called, so either may call back into the timer.
 */
#include <Core/Timer.h>

#include <Core/Clock.h>
#include <Core/RunLoop.h>
#include <algorithm>

namespace core {

// A repeating interval of 0 becomes 0.0001, a one-shot interval of -3 becomes 0.
Timer::Timer(double interval, bool repeats, Callback callback)
    : m_interval(repeats ? std::max(interval, kMinimumRepeatInterval) : std::max(interval, 0.0))
    , m_repeats(repeats)
    , m_callback(std::make_shared<const Callback>(std::move(callback)))
{
}

std::shared_ptr<Timer> Timer::create(double interval, bool repeats, Callback callback)
{
    return std::make_shared<Timer>(interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback)
{
    auto timer = create(interval, repeats, std::move(callback));
    RunLoop::current()->addTimer(timer);
    return timer;
}

void Timer::invalidate()
{
    m_valid = false;
    std::shared_ptr<const Callback> released;
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(m_mutex);
        released = std::move(m_callback);
        loop = m_runLoop.lock();
    }
    if (loop)
        loop->removeTimer(this);
    // `released` goes here, outside every lock: what the callback captured may do work when it is destroyed.
}

void Timer::fire()
{
    std::shared_ptr<const Callback> callback;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid)
            return;
        // This reference keeps the callback alive during the call even when it invalidates the
        // timer.
        callback = m_callback;
    }
    if (callback && *callback)
        (*callback)(*this);
    if (!m_repeats)
        invalidate();
}

std::optional<Date> Timer::fireDate() const
{
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(m_mutex);
        loop = m_runLoop.lock();
    }
    if (!loop || !isValid())
        return std::nullopt;
    auto due = loop->dueTimeOf(this);
    if (!due)
        return std::nullopt;
    auto clock = Clock::current();
    // The due time is monotonic, so the time left is carried over to the wall clock: due 105 at
    // monotonic 100 and wall 1000 gives 1005.
    return Date::fromTimeIntervalSince1970(clock->now() + (*due - clock->monotonic()));
}

void Timer::setFireDate(Date date)
{
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(m_mutex);
        loop = m_runLoop.lock();
    }
    if (!loop || !isValid())
        return;
    auto clock = Clock::current();
    // The inverse of fireDate; a date already past gives a due time before now.
    loop->rescheduleTimer(this, clock->monotonic() + (date.timeIntervalSince1970() - clock->now()));
}

}

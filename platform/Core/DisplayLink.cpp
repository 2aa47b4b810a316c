/*
 * Turns a repeating timer on a run loop into frame callbacks. Attaching remembers the loop and
 * starts the timer, each tick goes through `frame`, and pausing drops the timer while resuming
 * makes a new one on the same loop. `m_mutex` guards the state but is released before the callback
 * runs, so the callback may pause or invalidate its own link.
 */
#include <Core/DisplayLink.h>

#include <Core/Clock.h>
#include <Core/RunLoop.h>
#include <Core/Timer.h>

namespace core {

std::shared_ptr<DisplayLink> DisplayLink::create(Callback callback)
{
    return std::make_shared<DisplayLink>(std::move(callback));
}

DisplayLink::DisplayLink(Callback callback) : m_callback(std::make_shared<Callback>(std::move(callback))) {}

DisplayLink::~DisplayLink()
{
    if (m_timer)
        m_timer->invalidate();
}

void DisplayLink::addToRunLoop(const std::shared_ptr<RunLoop>& runLoop)
{
    std::lock_guard lock(m_mutex);
    // A second call is ignored while the first loop is alive. A link attached while paused only
    // remembers the loop; resuming starts the timer.
    if (!m_valid || !runLoop || m_runLoop.lock())
        return;
    m_runLoop = runLoop;
    if (!m_paused)
        startTimerLocked();
}

void DisplayLink::startTimerLocked()
{
    auto loop = m_runLoop.lock();
    if (!loop)
        return;
    // The link owns the timer and the timer owns this lambda, so a strong reference would keep the
    // link alive in a cycle.
    std::weak_ptr<DisplayLink> weak = weak_from_this();
    m_timer = Timer::create(kFrameInterval, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->frame(Clock::current()->monotonic());
    });
    loop->addTimer(m_timer);
}

void DisplayLink::frame(double time)
{
    std::shared_ptr<Callback> callback;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid || m_paused)
            return;
        m_timestamp = time;
        // This extra reference keeps the function alive if it calls `invalidate`, which gives up
        // `m_callback` while the call is still running.
        callback = m_callback;
    }
    if (callback && *callback)
        (*callback)(*this);
}

void DisplayLink::invalidate()
{
    std::shared_ptr<Timer> timer;
    // Outlives the locked block, so destroying the callback's captures cannot run into the held
    // mutex.
    std::shared_ptr<Callback> released;
    {
        std::lock_guard lock(m_mutex);
        m_valid = false;
        timer = std::move(m_timer);
        released = std::move(m_callback);
    }
    if (timer)
        timer->invalidate();
}

bool DisplayLink::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_valid;
}

void DisplayLink::setPaused(bool paused)
{
    std::shared_ptr<Timer> stopped;
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid || paused == m_paused)
            return;
        m_paused = paused;
        if (paused)
            stopped = std::move(m_timer);
        else
            startTimerLocked();
    }
    if (stopped)
        stopped->invalidate();
}

bool DisplayLink::isPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

double DisplayLink::timestamp() const
{
    std::lock_guard lock(m_mutex);
    return m_timestamp;
}

double DisplayLink::targetTimestamp() const
{
    std::lock_guard lock(m_mutex);
    return m_timestamp + kFrameInterval;
}

}

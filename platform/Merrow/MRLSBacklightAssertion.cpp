/*
 * Ties a record in the process-wide BacklightState to the life of an object and a one-shot timer.
 * The record's id in m_held alone decides whether the assertion is valid. The timer and
 * invalidate, which the destructor also calls, clear it under m_mutex, so whichever comes first
 * removes the record and a later one finds 0. A renewal leaves the record alone and only swaps the
 * timer.
 */
#include <Merrow/MRLSBacklightAssertion.h>

#include <Core/Format.h>
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <Merrow/BacklightState.h>

std::shared_ptr<MRLSBacklightAssertion> MRLSBacklightAssertion::initWithReason(std::string reason, std::string display,
                                                                               bool willPreventScreenOff,
                                                                               bool willPreventGestures,
                                                                               double timeoutSeconds,
                                                                               TimeoutBlock timeoutBlock)
{
    auto assertion = std::make_shared<MRLSBacklightAssertion>(std::move(reason), std::move(display),
                                                              willPreventScreenOff, willPreventGestures,
                                                              timeoutSeconds, std::move(timeoutBlock));
    // armTimer uses shared_from_this, which needs an owning shared_ptr, so this set-up cannot move
    // into the constructor. The lock is held to the end: a firing on the main thread has to wait
    // until a worker has finished here.
    std::lock_guard lock(assertion->m_mutex);
    assertion->m_held = merrow::BacklightState::shared().add(assertion->m_reason, assertion->m_display,
                                                             willPreventScreenOff, willPreventGestures);
    assertion->armTimer();
    return assertion;
}

MRLSBacklightAssertion::MRLSBacklightAssertion(std::string reason, std::string display, bool preventScreenOff,
                                               bool preventGestures, double timeout, TimeoutBlock block)
    : m_reason(std::move(reason)), m_display(std::move(display)), m_preventScreenOff(preventScreenOff),
      m_preventGestures(preventGestures), m_timeout(timeout), m_timeoutBlock(std::move(block))
{
}

MRLSBacklightAssertion::~MRLSBacklightAssertion() { invalidate(); }

void MRLSBacklightAssertion::armTimer()
{
    // The old timer is stopped first, so an 8 s time-out renewed after 6 s ends at 14 s and not at
    // 8 s.
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    if (m_timeout <= 0)
        return;
    // The time-out is a main run loop timer, so its block runs on the main thread whoever took the assertion.
    std::weak_ptr<MRLSBacklightAssertion> weak = std::static_pointer_cast<MRLSBacklightAssertion>(shared_from_this());
    // A strong pointer in the block would let the pending timer keep the assertion alive, and
    // dropping the last outside reference would no longer release the display.
    m_timer = core::Timer::create(m_timeout, false, [weak](core::Timer& timer) {
        if (auto self = weak.lock())
            self->timerFired(&timer);
    });
    core::RunLoop::main()->addTimer(m_timer);
}

void MRLSBacklightAssertion::timerFired(const core::Timer* timer)
{
    TimeoutBlock block;
    {
        std::lock_guard lock(m_mutex);
        // A firing may already be waiting for the lock while renew puts in a new timer; comparing
        // the pointers tells the old timer from the current one.
        if (m_timer.get() != timer || !m_held)
            return;   // renewed or ended meanwhile
        merrow::BacklightState::shared().remove(m_held);
        m_held = 0;
        m_timer.reset();
        // Copied so that it can run unlocked: the block may call back into isValid or renew, which
        // take m_mutex, or drop the last outside reference.
        block = m_timeoutBlock;
    }
    if (block)
        block();
}

bool MRLSBacklightAssertion::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_held != 0;
}

bool MRLSBacklightAssertion::renew()
{
    std::lock_guard lock(m_mutex);
    if (!m_held)
        return false;
    // A renewal counts even without a time-out, where armTimer then sets no timer.
    ++m_renewals;
    armTimer();
    return true;
}

void MRLSBacklightAssertion::invalidate()
{
    std::shared_ptr<core::Timer> timer;
    {
        std::lock_guard lock(m_mutex);
        if (m_held)
            merrow::BacklightState::shared().remove(m_held);
        m_held = 0;
        // Taking the timer out makes a firing that still waits for the lock give up in timerFired.
        timer = std::move(m_timer);
        m_timer.reset();
    }
    if (timer)
        timer->invalidate();
}

unsigned MRLSBacklightAssertion::renewCount() const
{
    std::lock_guard lock(m_mutex);
    return m_renewals;
}

std::string MRLSBacklightAssertion::description() const
{
    // No lock is taken here because isValid takes the non-recursive m_mutex itself; the other
    // values are const.
    return core::format("<MRLSBacklightAssertion \"%@\" %@ timeout=%g valid=%@>", m_reason, m_display, m_timeout,
                        isValid() ? "YES" : "NO");
}

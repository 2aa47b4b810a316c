#include <Core/RunLoop.h>

#include <Core/Clock.h>
#include <Core/Condition.h>
#include <Core/DescriptorWaiter.h>
#include <Core/Timer.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core {

namespace {

// Due times closer than this count as reached, so that sums of frame intervals land on their frame.
constexpr double kEpsilon = 1e-9;
// Passes an inline drain runs at most, so that a block that keeps performing itself cannot hang an advance.
constexpr int kMaxInlinePasses = 1000;

std::thread::id mainThreadId()
{
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}
// Static initialisation runs on the main thread: fix its id now.
[[maybe_unused]] const bool s_mainThreadFixed = (mainThreadId(), true);

thread_local std::shared_ptr<RunLoop> t_current;

uint64_t currentClockId()
{
    auto clock = VirtualClock::installed();
    return clock ? clock->id() : 0;
}

std::shared_ptr<RunLoop> makeLoop(std::thread::id owner)
{
    auto loop = std::make_shared<RunLoop>(owner);
    VirtualClock::addSource(loop);
    return loop;
}

}

bool isMainThread() { return std::this_thread::get_id() == mainThreadId(); }

RunLoop::RunLoop(std::thread::id owner) : m_thread(owner), m_condition(Condition::create()) {}

RunLoop::~RunLoop() = default;

std::shared_ptr<RunLoop> RunLoop::main()
{
    // Never destroyed: other threads may still perform on it while statics are destroyed at exit.
    static auto* loop = new std::shared_ptr<RunLoop>(makeLoop(mainThreadId()));
    return *loop;
}

std::shared_ptr<RunLoop> RunLoop::current()
{
    if (isMainThread())
        return main();
    if (!t_current)
        t_current = makeLoop(std::this_thread::get_id());
    return t_current;
}

void RunLoop::requireCurrent(const char* what) const
{
    if (isCurrent())
        return;
    std::fprintf(stderr, "[core] RunLoop::%s called from a thread that does not own the run loop\n", what);
    std::abort();
}

void RunLoop::performBlock(Block block)
{
    std::shared_ptr<IdleWaiter> waiter;
    {
        std::lock_guard lock(m_condition->mutex());
        m_performs.push_back(std::move(block));
        // Performed by what the loop's own thread serves in its idle wait: that wait returns on its own.
        if (!isCurrent())
            waiter = m_waitingIn;
    }
    // After the lock is let go: the loop's thread, woken, takes it at once instead of waiting for it.
    m_condition->notifyAll();
    if (waiter)
        waiter->wake();
}

void RunLoop::notifyLocked()
{
    m_condition->notifyAll();
    if (m_waitingIn)
        m_waitingIn->wake();
}

void RunLoop::setIdleWaiter(std::shared_ptr<IdleWaiter> waiter)
{
    std::lock_guard lock(m_condition->mutex());
    if (m_waitingIn)
        m_waitingIn->wake();   // the wait in progress ends; the next one uses the new waiter
    m_idleWaiter = std::move(waiter);
}

void RunLoop::setReadableSource(int fd, Block handler)
{
    requireCurrent("setReadableSource");
    std::lock_guard lock(m_condition->mutex());
    m_sourceWaiter = fd >= 0 && handler ? std::make_shared<DescriptorWaiter>(fd, std::move(handler)) : nullptr;
}

std::shared_ptr<Timer> RunLoop::performAfter(double delay, Block block)
{
    auto timer = Timer::create(delay, false, [block = std::move(block)](Timer&) { block(); });
    addTimer(timer);
    return timer;
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer)
{
    if (!timer || !timer->isValid())
        return;
    {
        std::lock_guard lock(timer->m_mutex);
        if (timer->m_scheduled)
            return;
        timer->m_scheduled = true;
        timer->m_runLoop = weak_from_this();
    }
    double due = Clock::current()->monotonic() + timer->interval();
    std::lock_guard lock(m_condition->mutex());
    m_timers.push_back({due, m_nextSequence++, timer, currentClockId()});
    m_changed = true;
    notifyLocked();
}

void RunLoop::removeTimer(const Timer* timer)
{
    std::vector<TimerEntry> removed;   // destroyed after the lock is released
    std::lock_guard lock(m_condition->mutex());
    auto it = std::stable_partition(m_timers.begin(), m_timers.end(),
                                    [&](const TimerEntry& e) { return e.timer.get() != timer; });
    std::move(it, m_timers.end(), std::back_inserter(removed));
    m_timers.erase(it, m_timers.end());
    m_changed = true;
    notifyLocked();
}

void RunLoop::rescheduleTimer(const Timer* timer, double due)
{
    std::lock_guard lock(m_condition->mutex());
    for (auto& e : m_timers)
        if (e.timer.get() == timer) {
            e.due = due;
            e.clockId = currentClockId();
        }
    m_changed = true;
    notifyLocked();
}

std::optional<double> RunLoop::dueTimeOf(const Timer* timer) const
{
    std::lock_guard lock(m_condition->mutex());
    for (auto& e : m_timers)
        if (e.timer.get() == timer)
            return e.due;
    return std::nullopt;
}

void RunLoop::run()
{
    requireCurrent("run");
    runUntilMonotonic(std::nullopt);
}

void RunLoop::runFor(double seconds)
{
    requireCurrent("runFor");
    runUntilMonotonic(Clock::current()->monotonic() + seconds);
}

void RunLoop::runUntil(Date date)
{
    requireCurrent("runUntil");
    auto clock = Clock::current();
    runUntilMonotonic(clock->monotonic() + (date.timeIntervalSince1970() - clock->now()));
}

void RunLoop::stop()
{
    std::lock_guard lock(m_condition->mutex());
    if (m_depth == 0)
        return;
    m_stopRequested = true;
    notifyLocked();
}

bool RunLoop::isRunning() const
{
    std::lock_guard lock(m_condition->mutex());
    return m_depth > 0;
}

void RunLoop::runUntilMonotonic(std::optional<double> deadline)
{
    {
        std::lock_guard lock(m_condition->mutex());
        ++m_depth;
    }
    auto virtualClock = deadline ? VirtualClock::installed() : nullptr;
    if (virtualClock) {
        // Nobody else would advance time for us: move it to the deadline ourselves, firing on the way.
        virtualClock->advanceTo(*deadline, [this] {
            std::lock_guard lock(m_condition->mutex());
            return m_stopRequested;
        });
    } else {
        for (;;) {
            if (runOnePass()) {
                std::lock_guard lock(m_condition->mutex());
                m_ranSinceIdle = true;
            }
            std::unique_lock lock(m_condition->mutex());
            if (m_stopRequested)
                break;
            auto clock = Clock::current();
            double now = clock->monotonic();
            if (deadline && now + kEpsilon >= *deadline)
                break;
            if (!m_performs.empty())
                continue;
            std::optional<double> wake = deadline;
            for (auto& e : m_timers)
                if (!wake || e.due < *wake)
                    wake = e.due;
            if (wake && *wake <= now + kEpsilon)
                continue;
            if (m_idleObserver && m_ranSinceIdle) {
                m_ranSinceIdle = false;
                Block observer = m_idleObserver;
                lock.unlock();
                observer();
                continue;   // it may have performed work or stopped the loop
            }
            m_changed = false;
            // Timers within kEpsilon of now count as due (as for the virtual clock's advance): wake that early.
            if (wake)
                *wake -= kEpsilon;
            if (auto waiter = m_sourceWaiter ? m_sourceWaiter : m_idleWaiter; waiter && !clock->isVirtual()) {
                m_waitingIn = waiter;
                lock.unlock();
                waiter->waitIdle(wake);
                lock.lock();
                m_waitingIn.reset();
                continue;   // what was served performed its blocks; a change or a stop is seen above
            }
            m_condition->waitUntil(lock, wake, [&] { return m_stopRequested || !m_performs.empty() || m_changed; });
        }
    }
    std::lock_guard lock(m_condition->mutex());
    m_stopRequested = false;
    --m_depth;
}

bool RunLoop::hasPerformedBlocks() const
{
    std::lock_guard lock(m_condition->mutex());
    return !m_performs.empty();
}

void RunLoop::setIdleObserver(Block observer)
{
    std::lock_guard lock(m_condition->mutex());
    m_idleObserver = std::move(observer);
    m_ranSinceIdle = true;
}

bool RunLoop::runOnePass()
{
    std::deque<Block> batch;
    uint64_t sequenceLimit;
    {
        std::lock_guard lock(m_condition->mutex());
        batch.swap(m_performs);
        sequenceLimit = m_nextSequence;   // timers added during this pass wait for the next one
    }
    bool ran = !batch.empty();
    for (auto& block : batch) {
        block();
        block = nullptr;   // release what it captured before the next one runs
    }
    double now = Clock::current()->monotonic();
    while (fireNextDueTimer(now, sequenceLimit))
        ran = true;
    return ran;
}

bool RunLoop::fireNextDueTimer(double now, uint64_t sequenceLimit)
{
    std::shared_ptr<Timer> timer;
    {
        std::lock_guard lock(m_condition->mutex());
        auto best = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->due > now + kEpsilon || it->sequence >= sequenceLimit)
                continue;
            if (best == m_timers.end() || it->due < best->due
                || (it->due == best->due && it->sequence < best->sequence))
                best = it;
        }
        if (best == m_timers.end())
            return false;
        timer = best->timer;
        if (timer->repeats()) {
            double interval = timer->interval();
            double next = best->due + interval;
            if (next <= now + kEpsilon)   // fell behind: skip the missed intervals
                next = best->due + interval * (std::floor((now - best->due) / interval) + 1);
            if (next <= now + kEpsilon)
                next += interval;
            best->due = next;
        } else {
            m_timers.erase(best);
        }
        ++m_firing;
    }
    timer->fire();
    {
        std::lock_guard lock(m_condition->mutex());
        --m_firing;
    }
    if (auto clock = VirtualClock::installed())
        clock->noteProgress();
    return true;
}

std::optional<double> RunLoop::nextDueAfter(double t) const
{
    std::lock_guard lock(m_condition->mutex());
    std::optional<double> next;
    for (auto& e : m_timers)
        if (e.due > t + kEpsilon && (!next || e.due < *next))
            next = e.due;
    return next;
}

bool RunLoop::hasDueWork(double t) const
{
    std::lock_guard lock(m_condition->mutex());
    if (m_firing > 0)
        return true;
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const TimerEntry& e) { return e.due <= t + kEpsilon; });
}

void RunLoop::runDueWork()
{
    for (int pass = 0; pass < kMaxInlinePasses && runOnePass(); ++pass) {
    }
}

void RunLoop::discardWorkOf(uint64_t clockId)
{
    std::vector<std::shared_ptr<Timer>> discarded;
    {
        std::lock_guard lock(m_condition->mutex());
        for (auto& e : m_timers)
            if (e.clockId == clockId)
                discarded.push_back(e.timer);
        std::erase_if(m_timers, [&](const TimerEntry& e) { return e.clockId == clockId; });
        m_changed = true;
        notifyLocked();
    }
    for (auto& timer : discarded)
        timer->invalidate();   // releases what the callbacks captured, outside the lock
}

}

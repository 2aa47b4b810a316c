/*
 * Keeps a wall and a monotonic time that move only by request, and steps them from one due time to
 * the next. An advance first settles the present moment, by running the calling thread's due work
 * and waiting for other loops and handed-over blocks, and then jumps to the nearest due time and
 * wakes the registered waits. A process-wide registry supplies the work sources. Where a
 * condition's mutex and the state mutex are both held, the condition's is taken first.
 */
#include <Core/VirtualClock.h>

#include <Core/Condition.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace core {

// Held through a shared pointer so that a handoff can refer to it weakly: one released after the
// clock is gone finds no state and does nothing.
struct VirtualClock::State {
    mutable std::mutex mutex;   // guards the times and the lists
    double wall = 0;
    double monotonic = 0;
    std::vector<std::weak_ptr<Condition>> waiters;   // one entry per wait in progress
    std::vector<std::weak_ptr<Handoff>> handoffs;
    std::shared_ptr<Condition> progress = Condition::create();
    uint64_t progressCount = 0;   // guarded by progress's mutex

    void noteProgress()
    {
        // Counting under the mutex keeps the change from falling between a waiter's check of the
        // count and its sleep.
        std::lock_guard lock(progress->mutex());
        ++progressCount;
        progress->notifyAll();
    }
};

class VirtualClock::Handoff {
public:
    explicit Handoff(std::weak_ptr<State> state) : m_state(std::move(state)) {}
    ~Handoff()
    {
        if (auto state = m_state.lock())
            state->noteProgress();
    }
    std::atomic<bool> abandoned{false};

private:
    std::weak_ptr<State> m_state;
};

namespace {

struct SourceRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<TimedWorkSource>> sources;
};

SourceRegistry& registry()
{
    static auto* r = new SourceRegistry;   // never destroyed: run loops of other threads outlive statics
    return *r;
}

// Collects the sources that still exist and drops the expired entries on the way. The strong
// references let callers use the sources after the registry mutex is released, so a source may
// register another one meanwhile.
std::vector<std::shared_ptr<TimedWorkSource>> liveSources()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::shared_ptr<TimedWorkSource>> out;
    std::erase_if(r.sources, [&](const std::weak_ptr<TimedWorkSource>& weak) {
        auto strong = weak.lock();
        if (!strong)
            return true;
        out.push_back(std::move(strong));
        return false;
    });
    return out;
}

bool contains(const std::vector<const TimedWorkSource*>& list, const TimedWorkSource* source)
{
    return std::find(list.begin(), list.end(), source) != list.end();
}

}

std::shared_ptr<VirtualClock> VirtualClock::create(double wallStart)
{
    return std::make_shared<VirtualClock>(wallStart);
}

namespace {
std::atomic<uint64_t> s_nextClockId{1};   // 0 stands for "not a virtual clock"
}

VirtualClock::VirtualClock(double wallStart) : m_state(std::make_shared<State>()), m_id(s_nextClockId++)
{
    m_state->wall = wallStart;
    m_state->monotonic = kDefaultMonotonicStart;
}

double VirtualClock::now() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->wall;
}

double VirtualClock::monotonic() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->monotonic;
}

void VirtualClock::waitOnce(Condition& condition, std::unique_lock<std::mutex>& lock, double deadline)
{
    // Registered before the time check, both under the condition's mutex: an advance that moves time after
    // the check must take that mutex to notify, so it cannot slip in before the wait starts.
    std::weak_ptr<Condition> self = condition.shared_from_this();
    {
        // Confined to its own scope because monotonic() below takes the same mutex, which is not
        // recursive.
        std::lock_guard stateLock(m_state->mutex);
        m_state->waiters.push_back(self);
    }
    // Sleeps at most once and may return before the deadline, on a notification or a spurious
    // wake-up, so the caller has to check its condition and the time again.
    if (monotonic() < deadline)
        condition.native().wait(lock);
    std::lock_guard stateLock(m_state->mutex);
    auto& waiters = m_state->waiters;
    // Compares ownership rather than pointers, which needs no lock() on the weak references. One
    // entry is erased, because several threads may wait on the same condition and each added its
    // own.
    auto it = std::find_if(waiters.begin(), waiters.end(), [&](const std::weak_ptr<Condition>& w) {
        return !w.owner_before(self) && !self.owner_before(w);
    });
    if (it != waiters.end())
        waiters.erase(it);
}

void VirtualClock::wakeAllWaiters()
{
    std::vector<std::weak_ptr<Condition>> waiters;
    {
        std::lock_guard lock(m_state->mutex);
        // Copied so that the state mutex is free before any condition's mutex is taken. waitOnce
        // locks the two in the opposite order, and holding both here could deadlock.
        waiters = m_state->waiters;
    }
    for (auto& weak : waiters) {
        if (auto condition = weak.lock()) {
            std::lock_guard lock(condition->mutex());
            condition->notifyAll();
        }
    }
}

void VirtualClock::setMonotonicAtLeast(double t)
{
    {
        std::lock_guard lock(m_state->mutex);
        // Another thread may already have advanced further, in which case neither time moves.
        // Otherwise wall time gains the same step, so an offset made by setWallTime stays: going
        // from 1000 to 1005 adds 5 to both.
        if (t > m_state->monotonic) {
            m_state->wall += t - m_state->monotonic;
            m_state->monotonic = t;
        }
    }
    wakeAllWaiters();
}

void VirtualClock::setWallTime(Date date)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->wall = date.timeIntervalSince1970();
    }
    // Waits compare their deadline with monotonic time, so this wake-up alone does not make a
    // deadline pass.
    wakeAllWaiters();
}

std::shared_ptr<VirtualClock::Handoff> VirtualClock::handOver()
{
    // The caller gets the owning reference and the clock keeps a weak one, so letting go of the
    // result is what reports the block as finished.
    auto handoff = std::make_shared<Handoff>(m_state);
    std::lock_guard lock(m_state->mutex);
    std::erase_if(m_state->handoffs, [](const std::weak_ptr<Handoff>& h) { return h.expired(); });
    m_state->handoffs.push_back(handoff);
    return handoff;
}

void VirtualClock::noteProgress() { m_state->noteProgress(); }

// A negative amount counts as 0, which still runs what is due now.
void VirtualClock::advance(double seconds) { advanceTo(monotonic() + std::max(0.0, seconds)); }

void VirtualClock::advanceTo(double target, const std::function<bool()>& stopWhen)
{
    std::vector<const TimedWorkSource*> givenUp;
    for (;;) {
        // Settling comes before the target check, so work due exactly at the target has run on
        // return, and an advance by 0 is not empty.
        settle(givenUp);
        if (stopWhen && stopWhen())
            return;
        double now = monotonic();
        if (now >= target)
            return;
        double next = target;
        for (auto& source : liveSources()) {
            // The calling thread's own loop counts even when it is not running, since settle runs
            // its work inline. Other loops count only while they run and have not been given up.
            if (!source->isOnCallingThread() && (!source->isServing() || contains(givenUp, source.get())))
                continue;
            // Only times later than now are asked for, so each step goes forward. With now at
            // 1000, a target of 1010 and timers at 1003 and 1001, the next stop is 1001.
            if (auto due = source->nextDueAfter(now); due && *due < next)
                next = *due;
        }
        setMonotonicAtLeast(next);
    }
}

// Runs the calling thread's due work inline and waits until the other running loops have run theirs and the
// handed-over blocks have run. A thread that does not manage within the safety time-out is given up for the
// rest of this advance.
void VirtualClock::settle(std::vector<const TimedWorkSource*>& givenUp)
{
    using steady = std::chrono::steady_clock;
    auto giveUpAt = steady::now()
        + std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(kSafetyTimeout));
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard lock(m_state->progress->mutex());
            // Read before looking for work: progress made after this point changes the count, so
            // the wait at the end of the round returns at once instead of missing it.
            seen = m_state->progressCount;
        }
        auto sources = liveSources();
        // Inline work comes first because it can hand blocks to queues or give work to other
        // loops, which the checks below then see in the same round.
        for (auto& source : sources)
            if (source->isOnCallingThread())
                source->runDueWork();
        double now = monotonic();
        std::vector<const TimedWorkSource*> busy;
        for (auto& source : sources)
            if (!source->isOnCallingThread() && source->isServing() && !contains(givenUp, source.get())
                && source->hasDueWork(now))
                busy.push_back(source.get());
        std::vector<std::shared_ptr<Handoff>> handoffs;
        {
            std::lock_guard lock(m_state->mutex);
            for (auto& weak : m_state->handoffs)
                if (auto h = weak.lock(); h && !h->abandoned)
                    handoffs.push_back(std::move(h));
        }
        if (busy.empty() && handoffs.empty())
            return;
        if (steady::now() >= giveUpAt) {
            std::fprintf(stderr, "[core] virtual time: %zu run loop(s) and %zu handed block(s) did not run within "
                                 "%.0f s; advancing without them\n",
                         busy.size(), handoffs.size(), kSafetyTimeout);
            givenUp.insert(givenUp.end(), busy.begin(), busy.end());
            // Marked on the handoff itself, so later rounds and later advances skip it too,
            // whereas a loop is given up only for this advance.
            for (auto& h : handoffs)
                h->abandoned = true;
            return;
        }
        // If a block finished meanwhile, these are the last references, and the destructor locks
        // the progress mutex, so this has to happen before that mutex is taken below.
        handoffs.clear();   // their release must be able to notify us
        std::unique_lock lock(m_state->progress->mutex());
        // The short limit in real time makes the loop look again even when work ends without a
        // notification.
        m_state->progress->waitForRealSeconds(lock, 0.005, [&] { return m_state->progressCount != seen; });
    }
}

std::shared_ptr<VirtualClock> VirtualClock::installed()
{
    return std::dynamic_pointer_cast<VirtualClock>(Clock::current());
}

void VirtualClock::addSource(std::weak_ptr<TimedWorkSource> source)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Held weakly, so being registered does not keep a source alive.
    r.sources.push_back(std::move(source));
}

VirtualTime::VirtualTime() : VirtualTime(Date::fromTimeIntervalSince1970(VirtualClock::kDefaultWallStart)) {}

VirtualTime::VirtualTime(Date start) : m_clock(VirtualClock::create(start.timeIntervalSince1970()))
{
    // From here until the destructor, code that asks for the current clock gets this one.
    Clock::install(m_clock);
}

VirtualTime::~VirtualTime()
{
    // Discarded while still installed: under the system clock these virtual due times would all be past.
    for (auto& source : liveSources())
        source->discardWorkOf(m_clock->id());
    Clock::install(nullptr);
    m_clock->wakeAllWaiters();   // waits on this clock go on under the system clock
}

}

// platform/Core/VirtualClock.h
#pragma once
#include <Core/Clock.h>
#include <Core/Date.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace core {

// Something that holds work due at monotonic times and runs it on its own thread: a run loop (its timers,
// delayed performs and display links). Every run loop registers itself once, for its whole life.
class TimedWorkSource {
public:
    virtual ~TimedWorkSource() = default;
    virtual bool isOnCallingThread() const = 0;
    virtual bool isServing() const = 0;                              // its thread runs it: what falls due fires
    virtual std::optional<double> nextDueAfter(double t) const = 0;  // earliest due time later than t
    virtual bool hasDueWork(double t) const = 0;                     // due by t and not yet run, or running
    virtual void runDueWork() = 0;                                   // on its own thread: performs, due timers
    virtual void discardWorkOf(uint64_t clockId) = 0;                // drop timers scheduled under that clock
};

// A clock that moves only when told to.
//
// The model: `advance(s)` moves monotonic and wall time forward in steps, to each due time of every run loop's
// timers (which include delayed performs, display-link frames and the delayed blocks of dispatch queues) up to
// the target, in order. At each step:
//  - the calling thread's own run loop runs its performed blocks and due timers inline;
//  - run loops of other threads that are running are woken (as is every wait with a deadline) and fire what is
//    due on their own threads; the advance waits until they have, and until blocks handed from a timer to a
//    dispatch queue (`handOver`) have run, with a real safety time-out (kSafetyTimeout, logged) so that a
//    blocked thread cannot hang the test;
//  - run loops that are not running (their thread is busy elsewhere) fire their due timers when next run.
// After advance(10) everything due by then has run; advance(0) runs what the calling thread's run loop has
// pending now (blocks performed on it, such as main-queue hops from other threads). A run loop run for a
// duration or until a date under a virtual clock advances time itself to that date (see RunLoop). Several
// threads may advance at once; time never goes back.
class VirtualClock final : public Clock {
public:
    static constexpr double kDefaultWallStart = 1767225600;   // 2026-01-01T00:00:00Z
    static constexpr double kDefaultMonotonicStart = 1000;
    static constexpr double kSafetyTimeout = 10;               // real seconds an advance waits for another thread

    static std::shared_ptr<VirtualClock> create(double wallStart = kDefaultWallStart);
    explicit VirtualClock(double wallStart);

    double now() const override;
    double monotonic() const override;
    bool isVirtual() const override { return true; }
    void waitOnce(Condition& condition, std::unique_lock<std::mutex>& lock, double deadline) override;

    void advance(double seconds);
    // Advances to the monotonic `target`, stopping early (between steps) once `stopWhen()` holds.
    void advanceTo(double target, const std::function<bool()>& stopWhen = {});
    void setWallTime(Date date);   // a wall-clock jump; monotonic time is unchanged

    // A block handed from a timer to a dispatch queue: the advance that fired the timer waits until the handoff
    // is released (the block ran, or was dropped).
    class Handoff;
    std::shared_ptr<Handoff> handOver();
    uint64_t id() const { return m_id; }   // distinct for every virtual clock of the process
    void noteProgress();     // a source ran due work: wake an advance that waits for it
    void wakeAllWaiters();   // every wait registered on this clock re-checks (on advance and uninstall)

    static std::shared_ptr<VirtualClock> installed();   // the installed clock when it is virtual, else empty
    static void addSource(std::weak_ptr<TimedWorkSource> source);

private:
    void setMonotonicAtLeast(double t);
    void settle(std::vector<const TimedWorkSource*>& givenUp);

    struct State;
    std::shared_ptr<State> m_state;
    const uint64_t m_id;
};

// Installs a fresh VirtualClock for the scope of a test and restores the system clock afterwards. Timers and
// delayed blocks scheduled while it was installed that have not fired are discarded when it ends, so that
// nothing a test left behind fires into the next one.
//
//     VirtualTime time;
//     auto timer = Timer::scheduled(5, false, [&](Timer&) { fired = true; });
//     time.advance(5);   // fired is now true, without real waiting
class VirtualTime {
public:
    VirtualTime();
    explicit VirtualTime(Date start);
    ~VirtualTime();
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    void advance(double seconds) { m_clock->advance(seconds); }
    Date now() const { return Date::fromTimeIntervalSince1970(m_clock->now()); }
    double monotonic() const { return m_clock->monotonic(); }
    const std::shared_ptr<VirtualClock>& clock() const { return m_clock; }

private:
    std::shared_ptr<VirtualClock> m_clock;
};

}

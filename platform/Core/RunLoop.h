// platform/Core/RunLoop.h
#pragma once
#include <Core/Date.h>
#include <Core/IdleWaiter.h>
#include <Core/VirtualClock.h>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace core {

class Condition;
class Timer;

// True on the main thread: the thread that ran static initialisation and main().
bool isMainThread();

// One run loop per thread, made on first use: it runs performed blocks (in order) and timers on that thread.
// The main thread's run loop is `RunLoop::main()`; the main dispatch queue drains into it.
//
// Running: `run()` until `stop()`; `runFor(seconds)` and `runUntil(date)` also return when the time is reached.
// Each pass runs the blocks performed so far (blocks performed meanwhile wait for the next pass), then every
// timer that is due, earliest first. Runs nest (a callback may run the loop again); `stop()`, from any thread,
// makes the innermost run in progress return; a stop while the loop is not running has no effect.
// Only the loop's own thread may run it (anything else aborts with a message).
//
// Under a virtual clock: `runFor` and `runUntil` advance virtual time themselves up to their date, firing what
// falls due on the way, and return at once (earlier when stopped by a callback or another thread during the
// advance); `run()` waits for blocks and for `stop()` and fires timers as other threads advance time.
class RunLoop final : public TimedWorkSource, public std::enable_shared_from_this<RunLoop> {
public:
    using Block = std::function<void()>;

    static std::shared_ptr<RunLoop> current();
    static std::shared_ptr<RunLoop> main();

    void performBlock(Block block);                                      // any thread
    std::shared_ptr<Timer> performAfter(double delay, Block block);     // a one-shot timer; any thread
    void addTimer(const std::shared_ptr<Timer>& timer);                 // first firing one interval from now

    void run();
    void runFor(double seconds);
    void runUntil(Date date);
    void stop();
    bool isRunning() const;   // a run is in progress
    bool hasPerformedBlocks() const;   // blocks wait to run

    // Runs on the loop's thread whenever a run under the system clock has done all it had to do (blocks and due
    // timers) and is about to wait; once per such moment, after work ran. What it performs runs next. The
    // screen pictures use it: a picture of a settled screen, not of each step that builds it.
    void setIdleObserver(Block observer);
    // What the loop waits in when it has nothing to do, under the system clock only (a virtual clock's runs wait
    // on the loop's condition as always); empty: the condition. The socket loop sets it on the main loop.
    void setIdleWaiter(std::shared_ptr<IdleWaiter> waiter);
    // A descriptor the loop watches while it waits with nothing to do under the system clock: once it is
    // readable (or hung up), `handler` runs on the loop's thread, and should read what is there. One per loop;
    // -1 removes it. While it is set the loop waits on it in place of an idle waiter (the socket loop's thread
    // serves the sockets meanwhile). Under a virtual clock the descriptor is not watched (runs there do not wait
    // in real time): for programs that run in real time only (a test extension's main thread). Set and removed
    // on the loop's own thread (its handler may remove it).
    void setReadableSource(int fd, Block handler);
    bool isCurrent() const { return std::this_thread::get_id() == m_thread; }

    // TimedWorkSource, for the virtual clock
    bool isOnCallingThread() const override { return isCurrent(); }
    bool isServing() const override { return isRunning(); }
    std::optional<double> nextDueAfter(double t) const override;
    bool hasDueWork(double t) const override;
    void runDueWork() override;
    void discardWorkOf(uint64_t clockId) override;

    explicit RunLoop(std::thread::id owner);   // use current() or main(): a run loop belongs to one thread
    ~RunLoop() override;

private:
    friend class Timer;
    struct TimerEntry {
        double due;
        uint64_t sequence;
        std::shared_ptr<Timer> timer;
        uint64_t clockId;   // the virtual clock it was scheduled under, 0 for the system clock
    };

    void runUntilMonotonic(std::optional<double> deadline);
    bool runOnePass();   // performs, then due timers; true when it ran anything
    bool fireNextDueTimer(double now, uint64_t sequenceLimit);
    void removeTimer(const Timer* timer);
    void rescheduleTimer(const Timer* timer, double due);
    std::optional<double> dueTimeOf(const Timer* timer) const;
    void requireCurrent(const char* what) const;
    void notifyLocked();   // with the condition's mutex held: wakes the loop, wherever it waits

    std::thread::id m_thread;
    std::shared_ptr<Condition> m_condition;   // its mutex guards everything below
    std::deque<Block> m_performs;
    std::vector<TimerEntry> m_timers;
    uint64_t m_nextSequence = 0;
    int m_depth = 0;                          // runs in progress
    int m_firing = 0;                         // timer callbacks running
    bool m_stopRequested = false;
    bool m_changed = false;                   // timers added or moved while waiting
    Block m_idleObserver;
    std::shared_ptr<IdleWaiter> m_idleWaiter;
    std::shared_ptr<IdleWaiter> m_sourceWaiter;   // the readable source's wait, before m_idleWaiter
    std::shared_ptr<IdleWaiter> m_waitingIn;  // the idle wait in progress: a change must wake it too
    bool m_ranSinceIdle = true;               // work ran since the observer was last told
};

}

// platform/Core/Clock.h
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

namespace core {

class Condition;

// The one source of time in the system: wall time (seconds since 1970) and monotonic time (seconds since an
// arbitrary start). Code never reads the system clock directly; tests install a VirtualClock.
//
// Every wait with a deadline goes through the installed clock (`waitOnce`), so that under a virtual clock a
// deadline passes only when virtual time passes it. Waits without a deadline never involve the clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;          // wall clock, seconds since 1970-01-01 UTC
    virtual double monotonic() const = 0;    // seconds, never goes back
    virtual bool isVirtual() const { return false; }

    // The longest a single real wait lasts: 30 days. A longer (or infinite) time-out waits that long and
    // then looks again, rather than overflowing the system's time type and passing at once.
    static constexpr double kLongestWaitSeconds = 30.0 * 86400;

    // Blocks on `condition` (whose mutex `lock` holds) until it is notified or the monotonic `deadline` may
    // have passed; spurious returns are allowed, callers re-check. Condition::waitUntil is the caller.
    virtual void waitOnce(Condition& condition, std::unique_lock<std::mutex>& lock, double deadline);

    static std::shared_ptr<Clock> current();          // the installed clock (the system clock by default)
    static void install(std::shared_ptr<Clock>);      // test seam; an empty pointer restores the system clock
};

// A point on the installed clock's monotonic time line, for waits with a deadline.
class Deadline {
public:
    static Deadline after(double seconds);                        // `seconds` from now
    static constexpr Deadline atMonotonic(double t) { return Deadline(t); }
    constexpr double monotonic() const { return m_monotonic; }
    double remaining() const;                                     // seconds left, negative once passed
    bool hasPassed() const { return remaining() <= 0; }

private:
    constexpr explicit Deadline(double t) : m_monotonic(t) {}
    double m_monotonic;
};

}

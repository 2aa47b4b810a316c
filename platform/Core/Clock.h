// platform/Core/Clock.h
#pragma once
#include <memory>

namespace core {

// The one source of time in the system: wall time (seconds since 1970) and monotonic time (seconds since an
// arbitrary start). Code never reads the system clock directly; tests install a VirtualClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;          // wall clock, seconds since 1970-01-01 UTC
    virtual double monotonic() const = 0;    // seconds, never goes back
    virtual bool isVirtual() const { return false; }

    static std::shared_ptr<Clock> current();          // the installed clock (the system clock by default)
    static void install(std::shared_ptr<Clock>);      // test seam; an empty pointer restores the system clock
};

}

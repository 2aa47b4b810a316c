// platform/Core/IdleWaiter.h
#pragma once
#include <optional>

namespace core {

// What a run loop waits in, when it has nothing to do under the system clock, in place of its condition (see
// RunLoop::setIdleWaiter): the process's socket loop, so that the waiting thread serves some sockets itself and
// what they bring for it needs no second thread to be woken.
class IdleWaiter {
public:
    virtual ~IdleWaiter() = default;
    // On the run loop's thread, without its lock: returns once `wake` was called (since the last return),
    // the monotonic `deadline` may have passed, or something was served; it may return early (the loop looks
    // again). Work served here may perform blocks on the loop: they run when this returns.
    virtual void waitIdle(std::optional<double> deadline) = 0;
    // Any thread: makes the wait in progress, or the next one, return.
    virtual void wake() = 0;
};

}

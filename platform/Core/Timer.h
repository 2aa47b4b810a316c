// platform/Core/Timer.h
#pragma once
#include <Core/Date.h>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace core {

class RunLoop;

// A one-shot or repeating timer on a run loop; it fires on the run loop's thread. The run loop holds the timer
// while it is scheduled; `invalidate()` (from any thread, also from the timer's own callback) removes it and
// releases the callback, so nothing it captured is kept alive: the timer does not fire again (a firing already
// under way on the loop's thread finishes). A one-shot timer invalidates itself once it has fired. A repeating
// timer that fell behind fires once and skips the missed intervals. Intervals are in seconds; a repeating
// interval is at least 0.1 ms. A timer is scheduled on one run loop at most once.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;
    static constexpr double kMinimumRepeatInterval = 0.0001;

    static std::shared_ptr<Timer> create(double interval, bool repeats, Callback callback);   // not scheduled
    // Scheduled on the calling thread's run loop, first firing `interval` from now.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback);

    Timer(double interval, bool repeats, Callback callback);

    void invalidate();
    bool isValid() const { return m_valid.load(); }
    double interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }

    // The next firing as a wall date, absent when not scheduled. Setting it moves the next firing.
    std::optional<Date> fireDate() const;
    void setFireDate(Date date);

private:
    friend class RunLoop;
    void fire();   // on the loop's thread, by the run loop

    const double m_interval;
    const bool m_repeats;
    std::atomic<bool> m_valid{true};
    mutable std::mutex m_mutex;
    std::shared_ptr<const Callback> m_callback;
    std::weak_ptr<RunLoop> m_runLoop;
    bool m_scheduled = false;
};

}

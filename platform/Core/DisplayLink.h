// platform/Core/DisplayLink.h
#pragma once
#include <functional>
#include <memory>
#include <mutex>

namespace core {

class RunLoop;
class Timer;

// A frame callback at 60 Hz on a run loop. `timestamp()` is the monotonic time of the frame being delivered,
// `targetTimestamp()` that of the next one. Paused, no frames are delivered (and none are owed on resume).
// `invalidate()` from any thread, also from the callback, ends it for good.
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;
    using Callback = std::function<void(DisplayLink&)>;

    static std::shared_ptr<DisplayLink> create(Callback callback);
    explicit DisplayLink(Callback callback);
    ~DisplayLink();

    void addToRunLoop(const std::shared_ptr<RunLoop>& runLoop);
    void invalidate();
    bool isValid() const;
    void setPaused(bool paused);
    bool isPaused() const;

    double timestamp() const;
    double targetTimestamp() const;
    double duration() const { return kFrameInterval; }

private:
    void startTimerLocked();
    void frame(double time);

    mutable std::mutex m_mutex;
    std::shared_ptr<Callback> m_callback;
    std::weak_ptr<RunLoop> m_runLoop;
    std::shared_ptr<Timer> m_timer;
    bool m_valid = true;
    bool m_paused = false;
    double m_timestamp = 0;
};

}

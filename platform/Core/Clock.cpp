#include <Core/Clock.h>

#include <algorithm>

#include <Core/Condition.h>
#include <chrono>
#include <mutex>

namespace core {

namespace {

class SystemClock final : public Clock {
public:
    double now() const override
    {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
    double monotonic() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void waitOnce(Condition& condition, std::unique_lock<std::mutex>& lock, double deadline) override
    {
        using namespace std::chrono;
        // A deadline beyond the longest wait (or not a number) waits that long, then the caller looks again.
        double longest = monotonic() + kLongestWaitSeconds;
        if (!(deadline <= longest))
            deadline = longest;
        auto at = steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(deadline)));
        condition.native().wait_until(lock, at);
    }
};

std::mutex& clockMutex()
{
    static auto* m = new std::mutex;   // never destroyed: threads may read the clock during exit
    return *m;
}

std::shared_ptr<Clock>& installed()
{
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    return *clock;
}

}

void Clock::waitOnce(Condition& condition, std::unique_lock<std::mutex>& lock, double deadline)
{
    // A clock of unknown kind: wait for the remaining time in real seconds.
    double left = std::min(deadline - monotonic(), kLongestWaitSeconds);
    if (left > 0)
        condition.native().wait_for(lock, std::chrono::duration<double>(left));
}

std::shared_ptr<Clock> Clock::current()
{
    std::lock_guard lock(clockMutex());
    return installed();
}

void Clock::install(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(clockMutex());
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

Deadline Deadline::after(double seconds) { return Deadline(Clock::current()->monotonic() + seconds); }

double Deadline::remaining() const { return m_monotonic - Clock::current()->monotonic(); }

}

#include <Core/Clock.h>

#include <atomic>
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
};

std::mutex& clockMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<Clock>& installed()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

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

}

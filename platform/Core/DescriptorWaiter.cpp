/*
 * Blocks a thread until a descriptor has something to report, a deadline passes or another thread
 * calls wake. Both descriptors go into one ppoll call, and the handler runs on the waiting thread.
 */
#include <Core/DescriptorWaiter.h>

#include <Core/Clock.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace core {

DescriptorWaiter::DescriptorWaiter(int fd, std::function<void()> handler) : m_fd(fd), m_handler(std::move(handler))
{
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        std::fprintf(stderr, "[core] DescriptorWaiter: eventfd failed\n");
        std::abort();
    }
}

// Only the event descriptor is closed; m_fd stays open for its owner.
DescriptorWaiter::~DescriptorWaiter() { ::close(m_wake); }

void DescriptorWaiter::waitIdle(std::optional<double> deadline)
{
    pollfd sources[2] = {{m_wake, POLLIN, 0}, {m_fd, POLLIN, 0}};
    std::optional<timespec> limit;
    if (deadline) {
        // A deadline already past becomes a zero wait, which merely polls. 2.25 seconds become 2 s
        // and 250000000 ns.
        double seconds = std::clamp(*deadline - Clock::current()->monotonic(), 0.0, Clock::kLongestWaitSeconds);
        double whole = std::floor(seconds);
        limit = timespec{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
    }
    int ready = ::ppoll(sources, 2, limit ? &*limit : nullptr, nullptr);
    if (ready <= 0)
        return;
    if (sources[0].revents) {
        // Reading resets the counter, so several wakes collapse into one. Left unread, it would
        // end the next wait at once.
        uint64_t count;
        [[maybe_unused]] ssize_t n = ::read(m_wake, &count, sizeof count);
    }
    if (sources[1].revents)
        m_handler();
}

void DescriptorWaiter::wake()
{
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
}

}

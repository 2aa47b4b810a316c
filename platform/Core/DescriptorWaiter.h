// platform/Core/DescriptorWaiter.h
#pragma once
#include <Core/IdleWaiter.h>
#include <functional>

namespace core {

// An idle wait on one descriptor (see RunLoop::setReadableSource): the run loop's thread waits in poll on it
// and on an event descriptor of its own, and runs `handler` there once the descriptor is readable or hung up.
class DescriptorWaiter final : public IdleWaiter {
public:
    DescriptorWaiter(int fd, std::function<void()> handler);
    ~DescriptorWaiter() override;
    DescriptorWaiter(const DescriptorWaiter&) = delete;
    DescriptorWaiter& operator=(const DescriptorWaiter&) = delete;

    void waitIdle(std::optional<double> deadline) override;
    void wake() override;

private:
    int m_fd;
    std::function<void()> m_handler;
    int m_wake = -1;
};

}

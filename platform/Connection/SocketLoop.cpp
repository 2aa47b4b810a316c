#include <Connection/SocketLoop.h>

#include <Core/DispatchQueue.h>
#include <Core/WorkerPool.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace ipc {

namespace {

// The end descriptor's token; a watched socket's token is never 0.
constexpr uint64_t kEndToken = 0;

uint32_t epollEvents(uint32_t interest)
{
    return (interest & SocketLoop::Readable ? EPOLLIN | EPOLLRDHUP : 0u) | (interest & SocketLoop::Writable ? EPOLLOUT : 0u);
}

}

std::shared_ptr<SocketLoop> SocketLoop::shared()
{
    // Made once and kept for the life of the process: its thread serves every connection until the end.
    static auto* loop = new std::shared_ptr<SocketLoop>(std::make_shared<SocketLoop>());
    return *loop;
}

SocketLoop::SocketLoop()
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0) {
        std::fprintf(stderr, "[core] epoll_create1: %s\n", std::strerror(errno));
        std::abort();
    }
    m_end = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kEndToken;
    if (m_end < 0 || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_end, &event) != 0) {
        std::fprintf(stderr, "[core] eventfd: %s\n", std::strerror(errno));
        std::abort();
    }
    // The loop lives for the process (see `shared`), so its worker may hold it by a plain pointer. At exit the
    // workers shut down and tell it to end first.
    core::WorkerPool::shared().addShutdownHook([this] {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_end, &one, sizeof one);
    });
    core::DispatchQueue::global()->async([this] { run(); });
}

SocketLoop::~SocketLoop()
{
    ::close(m_end);
    ::close(m_epoll);
}

uint64_t SocketLoop::add(int fd, uint32_t interest, Handler handler)
{
    std::lock_guard lock(m_mutex);
    uint64_t token = m_nextToken++;
    m_watched[token] = Watched{fd, std::make_shared<Handler>(std::move(handler)), false};
    if (interest) {
        epoll_event event{};
        event.events = epollEvents(interest);
        event.data.u64 = token;
        m_watched[token].registered = ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0;
    }
    return token;
}

void SocketLoop::watch(uint64_t token, uint32_t interest)
{
    std::lock_guard lock(m_mutex);
    auto it = m_watched.find(token);
    if (it == m_watched.end())
        return;
    Watched& w = it->second;
    if (!interest) {
        if (w.registered)
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, w.fd, nullptr);
        w.registered = false;
        return;
    }
    epoll_event event{};
    event.events = epollEvents(interest);
    event.data.u64 = token;
    if (w.registered)
        ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, w.fd, &event);
    else
        w.registered = ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, w.fd, &event) == 0;
}

void SocketLoop::remove(uint64_t token)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = m_watched.find(token);
        if (it == m_watched.end())
            return;
        if (it->second.registered)
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->second.fd, nullptr);
        m_watched.erase(it);
    }
    // A handler of this token may be running on the loop's thread now; once the batch ends it cannot run again.
    if (std::this_thread::get_id() != m_loopThread.load())
        std::lock_guard wait(m_dispatching);
}

void SocketLoop::run()
{
    m_loopThread.store(std::this_thread::get_id());
    epoll_event events[64];
    for (;;) {
        int n = ::epoll_wait(m_epoll, events, 64, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < n; ++i)
            if (events[i].data.u64 == kEndToken)
                return;   // the process is exiting
        std::lock_guard dispatching(m_dispatching);
        for (int i = 0; i < n; ++i) {
            std::shared_ptr<Handler> handler;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_watched.find(events[i].data.u64);
                if (it == m_watched.end())
                    continue;   // removed since the wait returned
                handler = it->second.handler;
            }
            uint32_t e = events[i].events;
            uint32_t ready = 0;
            if (e & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
                ready |= Readable;
            if (e & (EPOLLOUT | EPOLLHUP | EPOLLERR))
                ready |= Writable;
            (*handler)(ready);
        }
    }
}

}

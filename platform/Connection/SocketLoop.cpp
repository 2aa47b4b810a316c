#include <Connection/SocketLoop.h>

#include <Core/Clock.h>
#include <Core/DispatchQueue.h>
#include <Core/RunLoop.h>
#include <Core/WorkerPool.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ipc {

namespace {

// The end descriptor's token, and the main wait's wake descriptor's; a watched socket's token is never either.
constexpr uint64_t kEndToken = 0;
constexpr uint64_t kWakeToken = UINT64_MAX;

// The handlers of the socket loop the calling thread runs now (the loop's thread, or the main thread serving).
thread_local const SocketLoop* t_serving = nullptr;
// The calling thread serves its sockets while it waits for an answer.
thread_local bool t_answersOnly = false;

int makeEventDescriptor()
{
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        std::fprintf(stderr, "[core] eventfd: %s\n", std::strerror(errno));
        std::abort();
    }
    return fd;
}

void addTo(int epoll, int fd, uint64_t token)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = token;
    if (::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        std::fprintf(stderr, "[core] epoll_ctl: %s\n", std::strerror(errno));
        std::abort();
    }
}

int makeEpoll()
{
    int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll < 0) {
        std::fprintf(stderr, "[core] epoll_create1: %s\n", std::strerror(errno));
        std::abort();
    }
    return epoll;
}

// Makes `fd` watched in `epoll` for `events` (none: not there at all); `current` is what it is watched for now.
void setIn(int epoll, int fd, uint64_t token, uint32_t events, uint32_t& current)
{
    if (events == current)
        return;
    if (!events) {
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
        current = 0;
        return;
    }
    epoll_event event{};
    event.events = events;
    event.data.u64 = token;
    if (current)
        ::epoll_ctl(epoll, EPOLL_CTL_MOD, fd, &event);
    else if (::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) != 0)
        return;
    current = events;
}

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
    m_epoll = makeEpoll();
    m_end = makeEventDescriptor();
    addTo(m_epoll, m_end, kEndToken);
    m_mainEpoll = makeEpoll();
    m_wake = makeEventDescriptor();
    addTo(m_mainEpoll, m_wake, kWakeToken);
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
    ::close(m_wake);
    ::close(m_mainEpoll);
}

bool SocketLoop::isCurrent() const
{
    return t_serving == this || std::this_thread::get_id() == m_loopThread.load();
}

void SocketLoop::place(uint64_t token, Watched& w)
{
    const uint32_t events = epollEvents(w.interest);
    if (!w.onIdleMain) {
        setIn(m_epoll, w.fd, token, events, w.inLoop);
        return;
    }
    // In both sets, each waking only its waiter and only when it has one, the main set first: a main thread
    // waiting idle is woken alone; otherwise the loop's thread is. Exclusive wake-ups allow neither a change
    // in place nor the hang-up of the reading side alone (a closed peer still reads as readable), and keep
    // the order in which they were added: a change adds both again, the main set first.
    const uint32_t exclusive = w.interest ? EPOLLEXCLUSIVE | (events & ~uint32_t(EPOLLRDHUP)) : 0u;
    if (exclusive == w.inMain)
        return;
    setIn(m_mainEpoll, w.fd, token, 0u, w.inMain);
    setIn(m_epoll, w.fd, token, 0u, w.inLoop);
    setIn(m_mainEpoll, w.fd, token, exclusive, w.inMain);
    setIn(m_epoll, w.fd, token, exclusive, w.inLoop);
}

uint64_t SocketLoop::add(int fd, uint32_t interest, Handler handler, bool onIdleMain)
{
    bool firstOnMain = false;
    uint64_t token;
    {
        std::lock_guard lock(m_mutex);
        token = m_nextToken++;
        Watched& w = m_watched[token];
        w.fd = fd;
        w.handler = std::make_shared<Handler>(std::move(handler));
        w.interest = interest;
        w.onIdleMain = onIdleMain;
        place(token, w);
        firstOnMain = onIdleMain && !m_idleWaiterSet;
        m_idleWaiterSet = m_idleWaiterSet || onIdleMain;
    }
    if (firstOnMain)
        if (auto self = weak_from_this().lock())
            core::RunLoop::main()->setIdleWaiter(self);
    return token;
}

void SocketLoop::watch(uint64_t token, uint32_t interest)
{
    std::lock_guard lock(m_mutex);
    auto it = m_watched.find(token);
    if (it == m_watched.end())
        return;
    it->second.interest = interest;
    place(token, it->second);
}

void SocketLoop::remove(uint64_t token)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = m_watched.find(token);
        if (it == m_watched.end())
            return;
        it->second.interest = 0;
        place(token, it->second);
        m_watched.erase(it);
    }
    // A handler of this token may be running now (on the loop's thread, or the main thread serving); once it
    // ends it cannot run again.
    if (!isCurrent())
        std::lock_guard wait(m_dispatching);
}

void SocketLoop::dispatch(const void* raw, int count)
{
    const auto* events = static_cast<const epoll_event*>(raw);
    std::lock_guard dispatching(m_dispatching);
    const SocketLoop* outer = std::exchange(t_serving, this);
    for (int i = 0; i < count; ++i) {
        if (events[i].data.u64 == kWakeToken || events[i].data.u64 == kEndToken)
            continue;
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
    t_serving = outer;
}

void SocketLoop::wake()
{
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
}

void SocketLoop::waitIdle(std::optional<double> deadline)
{
    timespec timeout{};
    timespec* until = nullptr;
    if (deadline) {
        double left = std::clamp(*deadline - core::Clock::current()->monotonic(), 0.0, core::Clock::kLongestWaitSeconds);
        timeout.tv_sec = static_cast<time_t>(left);
        timeout.tv_nsec = static_cast<long>((left - std::floor(left)) * 1e9);
        until = &timeout;
    }
    // While this thread waits here, its sockets wake it and not the loop's thread (see `place`); once it
    // returns to run what they brought, the loop's thread is woken by them again.
    epoll_event events[16];
    int n = ::epoll_pwait2(m_mainEpoll, events, 16, until, nullptr);
    for (int i = 0; i < n; ++i)
        if (events[i].data.u64 == kWakeToken) {
            uint64_t count;
            [[maybe_unused]] ssize_t r = ::read(m_wake, &count, sizeof count);
        }
    if (n > 0)
        dispatch(events, n);
}

void SocketLoop::waitForAnswer(double deadline)
{
    t_answersOnly = true;
    waitIdle(deadline);
    t_answersOnly = false;
}

bool SocketLoop::servesAnswersOnly()
{
    return t_answersOnly;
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
        dispatch(events, n);
    }
}

}

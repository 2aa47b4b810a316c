// platform/Connection/SocketLoop.h
#pragma once
#include <Core/IdleWaiter.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace ipc {

// One thread that watches every connection socket of the process, so that an idle connection costs a
// descriptor and no thread (a worker of the global queue, for the life of the process; it ends when the
// workers shut down at exit, so that exit does not wait for it). A socket is watched for reading, writing or both; its handler runs on the loop's
// thread when it is ready and must not block (connections read and write without blocking and hand what they
// read to their own queues, or to quick handlers that never block).
//
// A socket added `onIdleMain` is served by the main thread itself while the main run loop waits with nothing
// to do under the system clock (the loop waits in this one's idle wait): what it brings for the main thread
// runs there without a second thread woken to read it. Whenever the main thread is not waiting there (it runs
// work, or blocks waiting for a reply), the loop's thread serves the socket as before. Handlers never run on two
// threads at once, whichever thread runs them.
//
//   auto loop = SocketLoop::shared();
//   auto token = loop->add(fd, SocketLoop::Readable, [](uint32_t ready) { ... });
//   loop->watch(token, SocketLoop::Readable | SocketLoop::Writable);
//   loop->remove(token);   // after this returns the handler is not running and will not run again
class SocketLoop : public core::IdleWaiter, public std::enable_shared_from_this<SocketLoop> {
public:
    enum Interest : uint32_t { Readable = 1, Writable = 2 };
    using Handler = std::function<void(uint32_t ready)>;   // `ready`: Interest bits; errors and hang-ups count as both

    static std::shared_ptr<SocketLoop> shared();
    SocketLoop();
    ~SocketLoop() override;

    uint64_t add(int fd, uint32_t interest, Handler handler, bool onIdleMain = false);
    // Changes what the socket is watched for; with none it is not watched at all until a later `watch`
    // (not even for a hang-up), so a connection that stopped reading is not woken again and again.
    void watch(uint64_t token, uint32_t interest);
    void remove(uint64_t token);
    // The calling thread runs this loop's handlers: the loop's thread, or the main thread serving its sockets.
    bool isCurrent() const;

    // core::IdleWaiter, for the main run loop
    void waitIdle(std::optional<double> deadline) override;
    void wake() override;

    // The main thread, blocked until an answer comes (a request that waits), serves its sockets as in its idle
    // wait, but only the quick responses it reads run here: calls read meanwhile wait on their connection's
    // queue (a handler of the peer's call must not run inside the waiting code). Returns once something was
    // served, `wake` was called, or the monotonic `deadline` may have passed; the caller looks again.
    void waitForAnswer(double deadline);
    // The calling thread serves for an answer only (see waitForAnswer).
    static bool servesAnswersOnly();

private:
    struct Watched {
        int fd;
        std::shared_ptr<Handler> handler;
        uint32_t interest = 0;
        bool onIdleMain = false;
        uint32_t inLoop = 0;   // what m_epoll watches it for (0: it is not there)
        uint32_t inMain = 0;   // what m_mainEpoll watches it for
    };
    void run();
    void place(uint64_t token, Watched& w);   // with m_mutex: in the sets its interest asks for
    void dispatch(const void* events, int count);

    int m_epoll = -1;
    int m_end = -1;   // an event descriptor in the epoll set: written when the loop is to end
    // The main thread's idle wait: its sockets (`onIdleMain`, always here) and m_wake.
    int m_mainEpoll = -1;
    int m_wake = -1;
    std::mutex m_mutex;
    std::map<uint64_t, Watched> m_watched;
    uint64_t m_nextToken = 1;
    bool m_idleWaiterSet = false;
    // Held while handlers run (by the loop's thread or the serving main thread), so that `remove` from another
    // thread can wait for them and handlers never run at once.
    std::mutex m_dispatching;
    std::atomic<std::thread::id> m_loopThread;
};

}

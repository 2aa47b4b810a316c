// platform/Connection/SocketLoop.h
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace ipc {

// One thread that watches every connection socket of the process, so that an idle connection costs a
// descriptor and no thread (a worker of the global queue, for the life of the process; it ends when the
// workers shut down at exit, so that exit does not wait for it). A socket is watched for reading, writing or both; its handler runs on the loop's
// thread when it is ready and must not block (connections read and write without blocking and hand what they
// read to their own queues, or to quick handlers that never block).
//
//   auto loop = SocketLoop::shared();
//   auto token = loop->add(fd, SocketLoop::Readable, [](uint32_t ready) { ... });
//   loop->watch(token, SocketLoop::Readable | SocketLoop::Writable);
//   loop->remove(token);   // after this returns the handler is not running and will not run again
class SocketLoop {
public:
    enum Interest : uint32_t { Readable = 1, Writable = 2 };
    using Handler = std::function<void(uint32_t ready)>;   // `ready`: Interest bits; errors and hang-ups count as both

    static std::shared_ptr<SocketLoop> shared();
    SocketLoop();
    ~SocketLoop();

    uint64_t add(int fd, uint32_t interest, Handler handler);
    // Changes what the socket is watched for; with none it is not watched at all until a later `watch`
    // (not even for a hang-up), so a connection that stopped reading is not woken again and again.
    void watch(uint64_t token, uint32_t interest);
    void remove(uint64_t token);
    // The calling thread is the loop's (it runs the handlers).
    bool isCurrent() const { return std::this_thread::get_id() == m_loopThread.load(); }

private:
    struct Watched {
        int fd;
        std::shared_ptr<Handler> handler;
        bool registered;   // in the epoll set
    };
    void run();

    int m_epoll = -1;
    int m_end = -1;   // an event descriptor in the epoll set: written when the loop is to end
    std::mutex m_mutex;
    std::map<uint64_t, Watched> m_watched;
    uint64_t m_nextToken = 1;
    // Held by the loop's thread while handlers run, so that `remove` from another thread can wait for them.
    std::mutex m_dispatching;
    std::atomic<std::thread::id> m_loopThread;
};

}

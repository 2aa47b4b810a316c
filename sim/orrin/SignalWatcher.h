// sim/orrin/SignalWatcher.h
#pragma once
#include <Core/Thread.h>
#include <atomic>
#include <functional>
#include <memory>

namespace orrin {

// Turns SIGINT and SIGTERM into a callback on a thread of its own (the signal handler only writes to a pipe),
// so that the command can stop its children in an orderly way. While it lives the signals do not end the
// process; the previous handlers come back when it goes. One at a time per process.
class SignalWatcher {
public:
    using Handler = std::function<void(int signal, int count)>;   // count: 1 for the first signal, then 2 ...

    explicit SignalWatcher(Handler handler);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    bool isActive() const { return m_active; }
    int firstSignal() const { return m_first.load(); }   // 0 while none came

private:
    void watch();

    Handler m_handler;
    int m_pipe[2] = {-1, -1};
    bool m_active = false;
    std::atomic<int> m_first{0};
    std::shared_ptr<core::Thread> m_thread;
};

}

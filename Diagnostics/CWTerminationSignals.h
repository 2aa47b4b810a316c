// Diagnostics/CWTerminationSignals.h
#pragma once
#include <atomic>
#include <functional>
#include <memory>

namespace core {
class Thread;
}

// Turns the system's request to stop the process (SIGTERM, SIGINT) into a call of `onSignal`, made on a
// waiting thread of the runtime; the app then terminates the regular way, giving its resources back.
// Make it on the main thread before any other thread starts: the signals are blocked in every thread of the
// process and taken only by the waiting one. The object's end stops that thread.
class CWTerminationSignals {
public:
    explicit CWTerminationSignals(std::function<void()> onSignal);
    ~CWTerminationSignals();
    CWTerminationSignals(const CWTerminationSignals&) = delete;
    CWTerminationSignals& operator=(const CWTerminationSignals&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<core::Thread> m_thread;
};

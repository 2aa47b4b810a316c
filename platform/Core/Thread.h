// platform/Core/Thread.h
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace core {

// A named thread that runs one body and is joined when the Thread is destroyed (never detached). A body that
// wants a run loop uses RunLoop::current() and runs it; stop it from outside to let the thread end.
class Thread {
public:
    static std::shared_ptr<Thread> create(std::string name, std::function<void()> body);
    Thread(std::string name, std::function<void()> body);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    const std::string& name() const { return m_name; }
    std::thread::id id() const { return m_thread.get_id(); }
    void join();   // waits for the body to end; idempotent; never from the thread itself

private:
    std::string m_name;
    std::thread m_thread;
};

}

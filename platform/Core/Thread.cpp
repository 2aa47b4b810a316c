/*
 * Runs the body on a std::thread that is started in the constructor and joined at the latest in
 * the destructor.
 */
#include <Core/Thread.h>

#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace core {

std::shared_ptr<Thread> Thread::create(std::string name, std::function<void()> body)
{
    return std::make_shared<Thread>(std::move(name), std::move(body));
}

Thread::Thread(std::string name, std::function<void()> body) : m_name(std::move(name))
{
    m_thread = std::thread([name = m_name, body = std::move(body)] {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());   // the kernel keeps 15 characters
        body();
    });
}

Thread::~Thread() { join(); }

void Thread::join()
{
    if (!m_thread.joinable())
        return;
    // Also reached from the destructor when the body drops the last reference to its own Thread;
    // waiting for itself could never end.
    if (m_thread.get_id() == std::this_thread::get_id()) {
        std::fprintf(stderr, "[core] thread \"%s\" cannot join itself\n", m_name.c_str());
        std::abort();
    }
    m_thread.join();
}

}

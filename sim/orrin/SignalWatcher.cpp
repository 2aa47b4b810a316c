/*
 * Carries SIGINT and SIGTERM from a signal handler to an ordinary thread through a pipe.
 * onSignal() writes the signal's number as one byte; watch() blocks on the read end, keeps the
 * first signal and passes each one to the callback with a running count. The constructor publishes
 * the write end before it installs the handlers, and the destructor goes back in reverse, then
 * wakes and joins the thread.
 */
#include <sim/orrin/SignalWatcher.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orrin {

namespace {

std::atomic<int> s_writeEnd{-1};
struct sigaction s_previousInt;
struct sigaction s_previousTerm;
// Signal numbers start at 1, so a 0 byte in the pipe is free to mean that the thread should end.
constexpr unsigned char kQuit = 0;

void onSignal(int signal)
{
    int saved = errno;
    int fd = s_writeEnd.load();
    if (fd >= 0) {
        unsigned char byte = static_cast<unsigned char>(signal);
        ssize_t ignored = write(fd, &byte, 1);
        (void)ignored;
    }
    // write() may change errno, which the interrupted code may be about to read.
    errno = saved;
}

}

SignalWatcher::SignalWatcher(Handler handler) : m_handler(std::move(handler))
{
    if (s_writeEnd.load() >= 0 || pipe2(m_pipe, O_CLOEXEC) != 0)
        return;
    s_writeEnd.store(m_pipe[1]);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &s_previousInt);
    sigaction(SIGTERM, &action, &s_previousTerm);
    m_active = true;
    m_thread = core::Thread::create("orrin.signals", [this] { watch(); });
}

SignalWatcher::~SignalWatcher()
{
    if (!m_active)
        return;
    sigaction(SIGINT, &s_previousInt, nullptr);
    sigaction(SIGTERM, &s_previousTerm, nullptr);
    s_writeEnd.store(-1);
    unsigned char quit = kQuit;
    ssize_t ignored = write(m_pipe[1], &quit, 1);
    (void)ignored;
    m_thread->join();
    close(m_pipe[0]);
    close(m_pipe[1]);
}

void SignalWatcher::watch()
{
    int count = 0;
    for (;;) {
        unsigned char byte = 0;
        ssize_t n = read(m_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == kQuit)
            return;
        ++count;
        int expected = 0;
        m_first.compare_exchange_strong(expected, byte);
        if (m_handler)
            m_handler(byte, count);
    }
}

}

#include <sim/orrin/OrphanGuard.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrin {

namespace {

enum Op : int32_t { Watch = 1, Forget = 2, Dismiss = 3 };
struct Record {
    int32_t op;
    int32_t group;
};
constexpr int kMaxGroups = 256;

// The guard's whole life, in the forked child: only calls that are safe after fork in a threaded process.
[[noreturn]] void guard(int readEnd)
{
    // Away from the terminal's signals and the command's group, so that Ctrl-C (which orrin handles) leaves
    // it be; it holds nothing of the command's but the pipe.
    ::setpgid(0, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        ::sigaction(s, &ignore, nullptr);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        ::dup2(devnull, STDIN_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
    }
    rlimit limit {};
    int highest = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? static_cast<int>(limit.rlim_cur)
                                                                                     : 65536;
    for (int fd = 3; fd < highest; ++fd)
        if (fd != readEnd)
            ::close(fd);

    pid_t groups[kMaxGroups];
    int count = 0;
    Record r;
    for (;;) {
        ssize_t n = ::read(readEnd, &r, sizeof r);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof r))
            break;   // the command is gone
        if (r.op == Dismiss)
            ::_exit(0);
        if (r.op == Watch && count < kMaxGroups && r.group > 1)
            groups[count++] = r.group;
        if (r.op == Forget)
            for (int i = 0; i < count; ++i)
                if (groups[i] == r.group)
                    groups[i] = groups[--count];
    }
    for (int i = 0; i < count; ++i)
        ::kill(-groups[i], SIGKILL);
    ::_exit(0);
}

}

std::unique_ptr<OrphanGuard> OrphanGuard::start()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::close(fds[1]);
        guard(fds[0]);
    }
    ::close(fds[0]);
    return std::make_unique<OrphanGuard>(fds[1], pid);
}

OrphanGuard::~OrphanGuard()
{
    dismiss();
}

void OrphanGuard::send(int op, pid_t group)
{
    if (m_writeEnd < 0)
        return;
    Record r{op, static_cast<int32_t>(group)};
    ssize_t n;
    do {
        n = ::write(m_writeEnd, &r, sizeof r);   // a record is smaller than the pipe's atomic size
    } while (n < 0 && errno == EINTR);
}

void OrphanGuard::watch(pid_t group) { send(Watch, group); }

void OrphanGuard::forget(pid_t group) { send(Forget, group); }

void OrphanGuard::dismiss()
{
    if (m_writeEnd < 0)
        return;
    send(Dismiss, 0);
    ::close(m_writeEnd);
    m_writeEnd = -1;
    while (::waitpid(m_guard, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}

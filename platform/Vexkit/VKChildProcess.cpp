#include <Vexkit/VKChildProcess.h>

#include <Vexkit/VKDescendants.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

bool fail(core::ErrorPtr* error, int code, const std::string& text)
{
    if (error)
        *error = core::Error::create("VKChildProcess", code, text);
    return false;
}

}

std::string VKChildProcess::Exit::description() const
{
    if (exited)
        return "exited with code " + std::to_string(code);
    return std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

std::unique_ptr<VKChildProcess> VKChildProcess::spawn(const std::string& executable,
                                                      const std::map<std::string, std::string>& environment,
                                                      core::FileDescriptor& hostEnd, core::ErrorPtr* error)
{
    for (const auto& [name, value] : environment) {
        if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos ||
            value.find('\0') != std::string::npos) {
            fail(error, EINVAL, "a bad environment name");
            return nullptr;
        }
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        fail(error, errno, std::string("socketpair: ") + std::strerror(errno));
        return nullptr;
    }
    core::FileDescriptor ours(fds[0]);
    core::FileDescriptor theirs(fds[1]);
    if (theirs.get() == kChildSocketFD) {
        // dup2 onto itself would keep close-on-exec set; move it out of the way first.
        theirs.reset(::fcntl(fds[1], F_DUPFD_CLOEXEC, kChildSocketFD + 1));
        if (!theirs.valid()) {
            fail(error, errno, std::string("fcntl: ") + std::strerror(errno));
            return nullptr;
        }
    }

    // Ours, less what `environment` (and the socket's variable) sets, then those.
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry = *e;
        size_t eq = entry.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string name(entry.substr(0, eq));
        if (name != kSocketEnvironmentName && !environment.contains(name))
            entries.emplace_back(entry);
    }
    for (const auto& [name, value] : environment)
        if (name != kSocketEnvironmentName)
            entries.push_back(name + "=" + value);
    entries.push_back(std::string(kSocketEnvironmentName) + "=" + std::to_string(kChildSocketFD));
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string argv0 = executable;
    char* argv[] = {argv0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), kChildSocketFD);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with default signal handling, whatever this process ignores (SIGPIPE included).
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A session (and process group) of its own, so that its helpers can be told from everything else.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    int rc = 0;
    pid_t pid = VKDescendants::startExtension([&] {
        pid_t started = -1;
        rc = posix_spawn(&started, executable.c_str(), &actions, &attributes, argv, envp.data());
        return rc == 0 ? started : -1;
    });
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        fail(error, rc, "cannot start " + executable + ": " + std::strerror(rc));
        return nullptr;
    }
    hostEnd = std::move(ours);
    // Until it is reaped the child's stat stays readable and its pid ours; a zero start time only widens what
    // counts as its helpers.
    return std::make_unique<VKChildProcess>(pid, VKDescendants::startTime(pid).value_or(0),
                                            core::FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))));
}

VKChildProcess::~VKChildProcess()
{
    if (!m_reaped.load()) {
        kill();
        wait();
    }
}

void VKChildProcess::kill()
{
    std::lock_guard lock(m_mutex);
    // Until it is reaped the pid is still ours (a zombie at worst), and so is the group it leads: the signal
    // cannot reach another process.
    if (!m_reaped.load() && ::kill(-m_pid, SIGKILL) != 0)
        ::kill(m_pid, SIGKILL);
}

VKChildProcess::Exit VKChildProcess::wait()
{
    std::unique_lock lock(m_mutex);
    if (m_reaped.load())
        return m_exit;
    if (m_reaping) {
        m_reapedChanged.wait(lock, [this] { return m_reaped.load(); });
        return m_exit;
    }
    m_reaping = true;
    lock.unlock();
    // Wait for the end without reaping: the zombie keeps its pid and group ours while the rest is ended.
    siginfo_t info {};
    int r;
    do {
        r = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    lock.lock();
    ::kill(-m_pid, SIGKILL);   // the helpers still in its group
    lock.unlock();
    VKDescendants::endOrphansOf(m_pid, m_startTime);
    lock.lock();
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(m_pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    Exit exit;
    if (reaped == m_pid && WIFEXITED(status)) {
        exit.exited = true;
        exit.code = WEXITSTATUS(status);
    } else if (reaped == m_pid && WIFSIGNALED(status)) {
        exit.signal = WTERMSIG(status);
    } else {
        exit.exited = true;
        exit.code = -1;
    }
    m_exit = exit;
    m_reaped.store(true);
    VKDescendants::extensionReaped(m_pid);
    m_reapedChanged.notify_all();
    return m_exit;
}

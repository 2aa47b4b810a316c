/*
 * Starts a program in its own process group with a fixed signal state, then tracks it until it has
 * been reaped. The exit result is stored once, and the other calls look at it first, because a
 * process can be waited for only once and its pid may be reused afterwards. Polling, waiting and
 * the destructor all lead to that stored result. Signals go to the whole group, which works
 * because spawning makes the child the leader of a new one.
 */
#include <sim/orrin/ChildProcess.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orrin {

namespace {

// The code and the signal number have meaning only after the matching WIF test, so only one of
// them is filled in.
ProcessExit exitFromStatus(int status)
{
    ProcessExit e;
    if (WIFEXITED(status)) {
        e.exited = true;
        e.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        e.signal = WTERMSIG(status);
    }
    return e;
}

}

std::string ProcessExit::description() const
{
    if (exited)
        return "exited with code " + std::to_string(code);
    // strsignal() may return null, in which case the number stands alone.
    const char* name = strsignal(signal);
    return "killed by signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
}

std::unique_ptr<ChildProcess> ChildProcess::spawn(const Launch& launch, std::string* error)
{
    auto fail = [&](std::string why) -> std::unique_ptr<ChildProcess> {
        if (error)
            *error = launch.name + ": " + why;
        return nullptr;
    };
    if (access(launch.executable.c_str(), X_OK) != 0)
        return fail("no program at " + launch.executable);

    // The parent's environment goes in first and the launch's entries overwrite it, leaving one
    // entry per name.
    std::map<std::string, std::string> merged;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq)
            merged[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [k, v] : launch.environment) {
        // A name containing "=" would be read back differently: "A=B" with the value "c" becomes
        // "A=B=c", which is A set to "B=c".
        if (k.empty() || k.find('=') != std::string::npos)
            return fail("bad environment name " + k);
        merged[k] = v;
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : merged)
        envStrings.push_back(k + "=" + v);
    // Pointers are taken only once all the strings are in place, because a growing vector may move
    // them and leave earlier pointers dangling. The argument list below follows the same order.
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{launch.executable};
    argStrings.insert(argStrings.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (auto& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end of file at once and does not compete for the parent's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!launch.logPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        // File actions run in the order they were added, so stdout is already the log when stderr
        // is made a copy of it. Without a log path the child keeps the parent's two streams.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored signals and the blocked mask survive exec. Without this reset, a parent that blocks
    // SIGTERM would start a child that does not react to it.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Zero means a new group whose id is the child's own pid, which signalGroup() depends on.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The attributes set above take effect only if their flags are given here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t pid = 0;
    // posix_spawn() returns the error number itself, which is why `rc` and not errno goes to
    // strerror().
    int rc = posix_spawn(&pid, launch.executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return fail(std::string("cannot start ") + launch.executable + ": " + std::strerror(rc));
    return std::make_unique<ChildProcess>(launch.name, pid);
}

ChildProcess::~ChildProcess()
{
    // A child already reaped is not signalled, as its pid may belong to another process by now.
    // Otherwise SIGKILL also ends a stopped child, and the wait keeps it from staying a zombie.
    if (!m_exit) {
        signalGroup(SIGKILL);
        wait();
    }
}

// Never blocks: while the child runs, waitpid() gives 0, nothing is stored and the result is
// empty.
std::optional<ProcessExit> ChildProcess::poll()
{
    if (m_exit)
        return m_exit;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(m_pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == m_pid)
        m_exit = exitFromStatus(status);
    else if (r < 0)
        m_exit = ProcessExit{};   // not our child any more (reaped elsewhere): count it as ended
    return m_exit;
}

ProcessExit ChildProcess::wait()
{
    if (m_exit)
        return *m_exit;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(m_pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // If waitpid() fails, a default result is stored, so later calls return at once, as in poll().
    m_exit = r == m_pid ? exitFromStatus(status) : ProcessExit{};
    return *m_exit;
}

bool ChildProcess::isStopped() const
{
    if (m_exit)
        return false;
    // The state is the field after the program name, which is in parentheses and may hold any character.
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searches from the end because the name may itself contain ")": in "12 (a) b) T 1" the last
    // one is followed by a space and then the state "T". An unreadable file gives an empty string
    // and the answer false.
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    char state = stat[close + 2];
    // "T" is stopped by a signal, "t" is stopped by a tracer.
    return state == 'T' || state == 't';
}

bool ChildProcess::signalGroup(int signal) const
{
    // A negative pid addresses the process group, so descendants that stayed in it are reached as
    // well.
    return ::kill(-m_pid, signal) == 0;
}

}

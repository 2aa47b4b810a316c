#include <Vexkit/VKDescendants.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ProcessStat {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t session = 0;
    uint64_t startTime = 0;
};

// Reads a small /proc file whole (a path relative to the folder `at`, or absolute); absent when it cannot be
// opened.
std::optional<std::string> readProcFile(const std::string& path, int at = AT_FDCWD)
{
    std::string text;
    int fd = ::openat(at, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// Reads the next decimal number of `text` from `at` on (skipping what precedes it); false when none is left.
bool nextNumber(const std::string& text, size_t& at, unsigned long long& number)
{
    while (at < text.size() && (text[at] < '0' || text[at] > '9'))
        ++at;
    if (at >= text.size())
        return false;
    number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        number = number * 10 + static_cast<unsigned long long>(text[at++] - '0');
    return true;
}

// /proc/<pid>/stat: "pid (name) state ppid pgrp session ... starttime(22nd field) ...". The name may hold
// spaces and parentheses, so the fields are read after its last ')'.
std::optional<ProcessStat> readStat(pid_t pid)
{
    std::string line = readProcFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
    size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return std::nullopt;
    // Field 3 is the state letter; fields 4 to 22 are numbers (some may be negative, which the fields read
    // here never are).
    size_t at = close + 3;
    unsigned long long fields[19] = {};
    for (auto& field : fields) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at < line.size() && line[at] == '-')
            ++at;
        if (!nextNumber(line, at, field))
            return std::nullopt;
    }
    return ProcessStat{pid, static_cast<pid_t>(fields[0]), static_cast<pid_t>(fields[2]), fields[18]};
}

std::mutex g_extensionsMutex;
std::set<pid_t> g_extensions;

// Appends the pids of one of our threads' list of children; false when it cannot be read (a thread that has
// just ended, or no lists at all).
bool appendChildrenOf(const std::string& thread, int tasks, std::vector<pid_t>& children)
{
    auto text = readProcFile(thread + "/children", tasks);
    if (!text)
        return false;
    size_t at = 0;
    unsigned long long pid = 0;
    while (nextNumber(*text, at, pid))
        children.push_back(static_cast<pid_t>(pid));
    return true;
}

// Whether our main thread still runs (its task is neither a zombie nor dead).
bool mainThreadLives(int tasks)
{
    std::string line = readProcFile(std::to_string(::getpid()) + "/stat", tasks).value_or("");
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

// The pids this process is the parent of, as its threads' lists of children hold them (a child belongs to
// the thread that started it). An orphan is adopted by the first of our threads that is not ending: the main
// thread while it lives, so that its list alone holds every adopted orphan then; otherwise every thread's
// list is read. Absent where the system keeps no such lists.
std::optional<std::vector<pid_t>> orphansFromTaskLists()
{
    int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0)
        return std::nullopt;
    std::vector<pid_t> children;
    bool listed = false;
    if (mainThreadLives(tasks)) {
        listed = appendChildrenOf(std::to_string(::getpid()), tasks, children);
    } else if (DIR* threads = ::fdopendir(::dup(tasks))) {
        while (dirent* entry = ::readdir(threads))
            if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
                listed = appendChildrenOf(entry->d_name, tasks, children) || listed;
        ::closedir(threads);
    }
    ::close(tasks);
    if (!listed)
        return std::nullopt;
    return children;
}

// Every process whose parent is this one, looked for among all processes.
std::vector<pid_t> childrenFromProcessScan()
{
    std::vector<pid_t> found;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return found;
    pid_t self = ::getpid();
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end)
            continue;
        if (auto stat = readStat(static_cast<pid_t>(pid)); stat && stat->parent == self)
            found.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(dir);
    return found;
}

// Our children that could be orphans and are not running extensions (an extension is never what another one
// left behind).
std::vector<ProcessStat> ourOtherChildren()
{
    // Held while they are listed: an extension being started is counted before it can be listed.
    std::lock_guard lock(g_extensionsMutex);
    std::vector<pid_t> pids;
    if (auto listed = orphansFromTaskLists())
        pids = std::move(*listed);
    else
        pids = childrenFromProcessScan();
    std::vector<ProcessStat> found;
    pid_t self = ::getpid();
    for (pid_t pid : pids) {
        if (g_extensions.count(pid) > 0)
            continue;
        if (auto stat = readStat(pid); stat && stat->parent == self)
            found.push_back(*stat);
    }
    return found;
}

}

void VKDescendants::adoptOrphans()
{
    static std::once_flag once;
    std::call_once(once, [] { ::prctl(PR_SET_CHILD_SUBREAPER, 1); });
}

pid_t VKDescendants::startExtension(const std::function<pid_t()>& spawn)
{
    adoptOrphans();
    std::lock_guard lock(g_extensionsMutex);
    pid_t leader = spawn();
    if (leader > 0)
        g_extensions.insert(leader);
    return leader;
}

void VKDescendants::extensionReaped(pid_t leader)
{
    std::lock_guard lock(g_extensionsMutex);
    g_extensions.erase(leader);
}

std::optional<uint64_t> VKDescendants::startTime(pid_t pid)
{
    auto stat = readStat(pid);
    return stat ? std::optional<uint64_t>(stat->startTime) : std::nullopt;
}

void VKDescendants::endOrphansOf(pid_t session, uint64_t startedAt)
{
    for (int round = 0; round < 64; ++round) {
        bool ended = false;
        for (const auto& child : ourOtherChildren()) {
            bool inSession = child.session == session && child.pid != session;
            bool detached = child.session == child.pid && child.startTime >= startedAt && child.pid != session;
            if (!inSession && !detached)
                continue;
            // Our child until we reap it, so the pid cannot have been reused.
            ::kill(child.pid, SIGKILL);
            while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            ended = true;
        }
        if (!ended)
            return;
    }
}

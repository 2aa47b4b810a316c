#include <Vexkit/VKDescendants.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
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

// /proc/<pid>/stat: "pid (name) state ppid pgrp session ... starttime(22nd field) ...". The name may hold
// spaces and parentheses, so the fields are read after its last ')'.
std::optional<ProcessStat> readStat(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    long long parent = 0, group = 0, session = 0;
    fields >> state >> parent >> group >> session;
    std::string skipped;
    for (int i = 7; i < 22 && fields; ++i)   // fields 7 to 21
        fields >> skipped;
    unsigned long long start = 0;
    fields >> start;
    if (!fields)
        return std::nullopt;
    return ProcessStat{pid, static_cast<pid_t>(parent), static_cast<pid_t>(session), start};
}

std::mutex g_extensionsMutex;
std::set<pid_t> g_extensions;

bool isRunningExtension(pid_t pid)
{
    std::lock_guard lock(g_extensionsMutex);
    return g_extensions.count(pid) > 0;
}

std::vector<ProcessStat> ourChildren()
{
    std::vector<ProcessStat> found;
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
            found.push_back(*stat);
    }
    ::closedir(dir);
    return found;
}

}

void VKDescendants::adoptOrphans()
{
    static std::once_flag once;
    std::call_once(once, [] { ::prctl(PR_SET_CHILD_SUBREAPER, 1); });
}

void VKDescendants::extensionStarted(pid_t leader)
{
    std::lock_guard lock(g_extensionsMutex);
    g_extensions.insert(leader);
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
        for (const auto& child : ourChildren()) {
            bool inSession = child.session == session && child.pid != session;
            bool detached = child.session == child.pid && child.startTime >= startedAt &&
                            child.pid != session && !isRunningExtension(child.pid);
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

/*
 * Spawns a child process, collects its output through a pipe and measures its time and memory. A
 * child can also print its own peak from ownPeakKiB as its last line, which reportedPeakKiB then
 * reads back from the result.
 */
#include <bench/support/BenchCommand.h>

#include <bench/support/BenchTiming.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

BenchCommandResult runBenchCommand(const std::vector<std::string>& argv)
{
    BenchCommandResult result;
    if (argv.empty())
        return result;
    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made as descriptor
    // 1 stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (auto& a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    result.seconds = benchSeconds([&] {
        pid_t pid = -1;
        int rc = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
        // This process must close its write end too, or the read loop below would never see the
        // end of the output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (rc != 0)
            return;
        char buffer[4096];
        ssize_t n;
        // Drained before waiting: a child blocked on a full pipe could never exit.
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<size_t>(n));
        int status = 0;
        rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.peakKiB = usage.ru_maxrss;
    });
    ::close(pipeFds[0]);
    return result;
}

long ownPeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long reportedPeakKiB(const BenchCommandResult& run)
{
    if (run.status != 0)
        return -1;
    std::string output = run.output;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    size_t line = output.rfind('\n');
    const char* last = output.c_str() + (line == std::string::npos ? 0 : line + 1);
    char* end = nullptr;
    long kib = std::strtol(last, &end, 10);
    // Output ending in "done\n5120\n" gives 5120; a last line without a leading positive number
    // gives -1.
    return end != last && kib > 0 ? kib : -1;
}

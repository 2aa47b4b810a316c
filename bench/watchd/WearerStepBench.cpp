// How long a wearer's step takes from the command to the view's handler in the process in front: a tap sent
// through watchd (sys::WearerDispatch::deliver) until the view's touchesBegan in the other process has
// answered on a pipe, against a bare Unix-socket round trip (one byte there and back) between two processes.
// One run; p50 and p99 of each, and their ratios.
#include <Core/TemporaryWatchRoot.h>
#include <System/WearerDispatch.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRounds = 2000;
constexpr const char* kService = "com.tamber.watchd.bench";

// The path comes from the running executable, not the working directory: the first cut drops the
// file name, the second its directory, so /b/bench/run asked for "watchd" gives /b/bin/watchd.
std::string program(const char* name)
{
    char self[4096];
    // readlink writes no terminating zero, so the returned length is what bounds the string.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    std::string build = path.substr(0, path.rfind('/'));
    return build.substr(0, build.rfind('/')) + "/bin/" + name;
}

struct Child {
    pid_t pid = -1;
    int out = -1;
};

// The child keeps the write end as its standard output and the parent closes its own copy, so
// reading sees end of file once the child is gone. A failed spawn leaves pid at -1 but still hands
// back the read end, on which the next read fails at once.
Child spawnWithPipe(const std::string& path, std::vector<std::string> args)
{
    int p[2];
    if (::pipe(p) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, p[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, p[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // argv only borrows the characters of path and args, so both must live until posix_spawn
    // returns; taking args by value gives it writable strings to point into.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(p[1]);
    c.out = p[0];
    return c;
}

// Polling first keeps a silent child from blocking the bench: after five seconds the answer is
// false. End of file wakes poll too, but read then returns 0, which is also false.
bool readByte(int fd, char* c, int timeoutMs = 5000)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && ::read(fd, c, 1) == 1;
}

// The timeout holds for each byte, not the whole line. Only the first line is compared; end of
// file or silence before its newline counts as no match.
bool readLine(int fd, const std::string& expected)
{
    std::string line;
    char c;
    while (readByte(fd, &c)) {
        if (c == '\n')
            return line == expected;
        line += c;
    }
    return false;
}

// Waiting after the signal reaps the child, so the process has ended when this returns. A child
// that never started has pid -1 and is skipped, since kill with -1 would signal many processes.
void stop(Child& c)
{
    if (c.pid > 0) {
        ::kill(c.pid, SIGTERM);
        int status;
        ::waitpid(c.pid, &status, 0);
    }
    if (c.out >= 0)
        ::close(c.out);
}

// Sorts its own copy, so the caller's samples keep their order. With 2000 samples, p = 0.99 takes
// index 1980, and the min keeps p = 1 on the last element. The samples must not be empty.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Times the baseline against a forked child that echoes each byte. The child ends when its read
// meets end of file, so the parent must close s[0] before waitpid, and the child must close its
// inherited copy, or both would wait forever.
std::vector<double> socketRoundTrips()
{
    int s[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s) != 0)
        return {};
    pid_t echo = ::fork();
    if (echo == 0) {
        ::close(s[0]);
        char c;
        while (::read(s[1], &c, 1) == 1)
            if (::write(s[1], &c, 1) != 1)
                break;
        // _Exit skips the exit handlers and stdio buffers that the fork copied from the parent.
        std::_Exit(0);
    }
    ::close(s[1]);
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        char c = 'p';
        auto start = std::chrono::steady_clock::now();
        // A failed round ends the loop and keeps the samples so far; with none at all, main gives
        // up.
        if (::write(s[0], &c, 1) != 1 || ::read(s[0], &c, 1) != 1)
            break;
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    ::close(s[0]);
    int status;
    ::waitpid(echo, &status, 0);
    return times;
}

}

int main()
{
    core::TemporaryWatchRoot root;
    Child server = spawnWithPipe(program("watchd"), {"--service", kService});
    if (!readLine(server.out, "ready")) {
        std::fprintf(stderr, "watchd did not start (%s)\n", program("watchd").c_str());
        return 1;
    }
    ::setenv("ORRIN_WATCHD", kService, 1);
    // Spawned after the setenv because a child receives the environment as it is at that moment.
    // Its 'r' is written once the window is visible, so no tap is sent before there is a view to
    // take it.
    Child screen = spawnWithPipe(program("watchd_bench_screen"), {});
    char c;
    if (!readByte(screen.out, &c) || c != 'r') {
        std::fprintf(stderr, "the screen process did not start\n");
        return 1;
    }
    auto dispatch = sys::WearerDispatch::shared();
    // The point is the middle of the screen process's 184 by 224 view.
    sys::WearerStep tap{"tap", core::Dictionary{{"point", core::Array{92, 112}}, {"hold", 0.0}}};
    std::vector<double> steps;
    for (int i = 0; i < kRounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        // Each tap waits for its answering byte before the next is sent, so one step is under way
        // at a time and a sample covers both the delivery call and the view's answer.
        if (dispatch->deliver(tap) != 1 || !readByte(screen.out, &c)) {
            std::fprintf(stderr, "step %d did not reach the view\n", i);
            return 1;
        }
        steps.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // Both processes are gone before the baseline is timed, so they cannot compete with it for the
    // processor.
    stop(screen);
    stop(server);
    auto bare = socketRoundTrips();
    if (bare.empty())
        return 1;
    double s50 = percentile(steps, 0.5), s99 = percentile(steps, 0.99);
    double b50 = percentile(bare, 0.5), b99 = percentile(bare, 0.99);
    std::printf("%d rounds each\n", kRounds);
    std::printf("wearer step to the view's handler (through watchd): p50 %8.1f us   p99 %8.1f us\n", s50, s99);
    std::printf("bare Unix-socket round trip between two processes:  p50 %8.1f us   p99 %8.1f us\n", b50, b99);
    std::printf("ratio: p50 %.1fx   p99 %.1fx\n", s50 / b50, s99 / b99);
    // _Exit does not flush stdio, so without this the report could be lost when output goes to a
    // file or pipe.
    std::fflush(nullptr);
    std::_Exit(0);
}

// Testery/Common/testing/DAAdvancingRun.h
#pragma once
#include <Core/Condition.h>
#include <Core/Thread.h>
#include <Core/VirtualClock.h>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

// True when no thread of this process but the caller is running or in I/O (each waits or sleeps), as Linux tells.
inline bool daOtherThreadsAreBlocked()
{
    const std::string self = std::to_string(static_cast<long>(::syscall(SYS_gettid)));
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return true;
    bool blocked = true;
    while (dirent* entry = ::readdir(tasks)) {
        std::string tid = entry->d_name;
        if (tid == "." || tid == ".." || tid == self)
            continue;
        std::ifstream stat("/proc/self/task/" + tid + "/stat");
        std::string line;
        std::getline(stat, line);
        auto close = line.rfind(')');
        // Running, or in the kernel on disk or other I/O: it has not reached its next wait yet. Waits on our
        // locks, conditions and timers sleep interruptibly ('S').
        if (close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'R' || line[close + 2] == 'D')) {
            blocked = false;
            break;
        }
    }
    ::closedir(tasks);
    return blocked;
}

// Runs `body` (a check's start, which blocks on waits with deadlines) on a thread of its own while this thread
// moves virtual time forward in small steps until the body has returned or `limit` virtual seconds have gone.
// Before each step it lets the other threads reach their next wait (a real-time safety limit of a second keeps a
// busy thread from stopping the run; on a loaded machine a thread can stay runnable for a good part of a second
// before it gets a processor), so virtual time never runs ahead of them. `onStep` runs between steps.
// Returns the virtual seconds that passed.
inline double runAdvancing(core::VirtualTime& time, const std::function<void()>& body, double limit = 120,
                           const std::function<void()>& onStep = {})
{
    constexpr double kStep = 1.0 / 128;   // exact in binary: steps add up without rounding
    std::atomic<bool> done{false};
    const double start = time.monotonic();
    auto thread = core::Thread::create("test.check", [&] {
        body();
        done = true;
    });
    auto settle = [&] {
        using steady = std::chrono::steady_clock;
        auto giveUp = steady::now() + std::chrono::seconds(1);
        int quiet = 0;
        while (!done && quiet < 2 && steady::now() < giveUp)
            quiet = daOtherThreadsAreBlocked() ? quiet + 1 : 0;
    };
    while (!done && time.monotonic() - start < limit) {
        settle();
        if (done)
            break;
        if (onStep)
            onStep();
        time.advance(kStep);
    }
    thread->join();
    return time.monotonic() - start;
}

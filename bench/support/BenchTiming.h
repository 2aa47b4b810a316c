// bench/support/BenchTiming.h
#pragma once
#include <chrono>
#include <functional>

// The wall time of one piece of work, in seconds.
inline double benchSeconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

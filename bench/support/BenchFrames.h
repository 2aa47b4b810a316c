// bench/support/BenchFrames.h
#pragma once
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

// A display frame's budget at 60 Hz.
inline constexpr double kBenchFrameBudgetSeconds = 1.0 / 60.0;

// The sample at fraction p (0..1) of the sorted samples; 0 without samples.
inline double benchPercentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    size_t index = std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())));
    return samples[index];
}

// Frame times in seconds as the median and 99th percentile, in milliseconds and as ratios of the budget.
inline void benchReportFrames(benchmark::State& state, const std::vector<double>& frames)
{
    double p50 = benchPercentile(frames, 0.5), p99 = benchPercentile(frames, 0.99);
    state.counters["p50_ms"] = p50 * 1000;
    state.counters["p99_ms"] = p99 * 1000;
    state.counters["p50_of_budget"] = p50 / kBenchFrameBudgetSeconds;
    state.counters["p99_of_budget"] = p99 / kBenchFrameBudgetSeconds;
}

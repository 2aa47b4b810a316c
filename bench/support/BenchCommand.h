// bench/support/BenchCommand.h
#pragma once
#include <string>
#include <vector>

// Runs a command of our own (no shell) and answers its exit status, what it wrote to stdout, its wall time and
// its peak resident memory.
struct BenchCommandResult {
    int status = -1;      // -1: not started, or did not exit normally
    std::string output;
    double seconds = 0;   // wall time
    long peakKiB = -1;    // the child's peak resident memory
};
BenchCommandResult runBenchCommand(const std::vector<std::string>& argv);

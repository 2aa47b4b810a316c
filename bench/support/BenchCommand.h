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
    // The child's peak resident memory as the kernel counts it for a child: the spawn shares this process's
    // memory until the child's exec, so this is at least this process's own peak so far. For the peak of the
    // child alone, the child reports ownPeakKiB.
    long peakKiB = -1;
};
BenchCommandResult runBenchCommand(const std::vector<std::string>& argv);

// This process's peak resident memory since its exec (its address space's high-water mark), -1 if unknown.
long ownPeakKiB();
// A child of ours that ended well and printed its ownPeakKiB as its output's last line: that number, else -1.
long reportedPeakKiB(const BenchCommandResult& run);

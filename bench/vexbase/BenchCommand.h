// bench/vexbase/BenchCommand.h
#pragma once
#include <string>
#include <vector>

// Runs a command of our own (no shell) and answers its exit status and what it wrote to stdout.
struct BenchCommandResult {
    int status = -1;
    std::string output;
    double seconds = 0;   // wall time
};
BenchCommandResult runBenchCommand(const std::vector<std::string>& argv);

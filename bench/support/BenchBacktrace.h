// bench/support/BenchBacktrace.h
#pragma once
#include <cstddef>
#include <ostream>
#include <random>

// Writes thread backtraces like a crash report's ("Thread N:" and twelve frames each) until at least `bytes`
// are written.
void writeBenchBacktraces(std::ostream& out, std::mt19937& random, size_t bytes);

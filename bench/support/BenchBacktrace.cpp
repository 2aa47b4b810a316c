/*
 * Generates synthetic crash-report text from the caller's random generator, one whole thread at a
 * time.
 */
#include <bench/support/BenchBacktrace.h>

#include <string>

void writeBenchBacktraces(std::ostream& out, std::mt19937& random, size_t bytes)
{
    size_t written = 0;
    int thread = 0;
    // Tested only between threads, so the output may run past the target but never ends inside a
    // thread.
    while (written < bytes) {
        std::string line = "Thread " + std::to_string(thread++) + ":\n";
        for (int frame = 0; frame < 12; ++frame)
            line += std::to_string(frame) + "   libsystem_" + std::to_string(random() % 40) + ".so  0x" +
                    std::to_string(100000000 + random() % 900000000) + " function_" + std::to_string(random() % 500) +
                    " + " + std::to_string(random() % 2000) + "\n";
        out << line;
        written += line.size();
    }
}

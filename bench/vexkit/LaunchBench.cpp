// What one test launch costs: a trivial headless extension from begin to result through VKHost, against
// posix_spawn + wait of /bin/true (what starting any program costs), and the extension's own binary started
// the same way (it exits at once without a host: loading and start-up alone). The host's extensions folder
// holds the trivial extension beside every installed one (links to the build's extensions), as the app's does.
// The three are timed in turn, round after round, so that a machine whose load changes weighs on each alike;
// each figure is the median of its rounds, and the ratio is that of the medians (goal: launch within 2x). The
// ratio of the means is given too: it counts the slow rounds a loaded machine adds.
#include <Core/Semaphore.h>
#include <Vexkit/VKHost.h>
#include <algorithm>
#include <bench/support/BenchTiming.h>
#include <bench/support/BenchWorkspace.h>
#include <filesystem>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <elf.h>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int64_t kTrivial = 9100;
constexpr int kRounds = 200;

const std::string& extensionPath()
{
    static const std::string path = std::string(VEXKIT_BENCH_EXTENSIONS_DIR) + "/Diagnostic-9100";
    return path;
}

bool spawnAndWait(const std::string& program)
{
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);   // the extension's "run me from a host"
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid;
}

// The installed extensions and the trivial one, side by side.
const std::string& extensionsFolder()
{
    static BenchWorkspace workspace("vexkit-launch-bench");
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        std::string f = workspace.root() + "/extensions";
        fs::create_directories(f);
        std::error_code ec;
        for (const char* source : {ORRIN_EXTENSIONS_DIR, VEXKIT_BENCH_EXTENSIONS_DIR})
            for (const auto& entry : fs::directory_iterator(source, ec))
                fs::create_symlink(entry.path(), f + "/" + entry.path().filename().string(), ec);
        return f;
    }();
    return folder;
}

std::shared_ptr<VKHost> benchHost()
{
    static auto host = [] {
        auto h = VKHost::create();
        h->setExtensionsDirectory(extensionsFolder());
        std::fprintf(stderr, "launch bench: %zu extensions installed\n", h->availableDiagnostics().size());
        return h;
    }();
    return host;
}

bool launchOnce()
{
    auto done = core::Semaphore::create();
    bool passed = false;
    benchHost()->beginDiagnosticWithIdentifier(kTrivial, {}, nullptr,
                                               [&, done](std::shared_ptr<VKResult> result, core::ErrorPtr) {
                                                   passed = result && result->statusCode() == 0;
                                                   done->signal();
                                               });
    done->wait();
    return passed;
}

// Whether the program starts without the loader (no program interpreter): how the build linked it.
bool selfContained(const std::string& program)
{
    std::ifstream in(program, std::ios_base::binary);
    Elf64_Ehdr header {};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || header.e_phentsize != sizeof(Elf64_Phdr))
        return false;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment {};
        in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
        if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment))
            return false;
        if (segment.p_type == PT_INTERP)
            return false;
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

void BM_LaunchAgainstSpawn(benchmark::State& state)
{
    const std::function<bool()> rounds[] = {[] { return spawnAndWait("/bin/true"); },
                                            [] { return spawnAndWait(extensionPath()); }, launchOnce};
    double spawnTrue = 0, binary = 0, launch = 0, meanRatio = 0;
    for (auto _ : state) {
        std::vector<double> seconds[3];
        for (auto& round : rounds)
            round();   // warm caches once
        bool ok = true;
        for (int i = 0; i < kRounds; ++i)
            for (int k = 0; k < 3; ++k)
                seconds[k].push_back(benchSeconds([&] { ok = rounds[k]() && ok; }));
        if (!ok)
            std::fprintf(stderr, "launch bench: a round failed\n");
        spawnTrue = median(seconds[0]);
        binary = median(seconds[1]);
        launch = median(seconds[2]);
        meanRatio = mean(seconds[2]) / mean(seconds[0]);
        state.SetIterationTime(launch);
    }
    state.counters["vkhost_launch_ms"] = launch * 1e3;
    state.counters["spawn_true_ms"] = spawnTrue * 1e3;
    state.counters["extension_binary_ms"] = binary * 1e3;
    state.counters["ratio_launch_to_spawn"] = launch / spawnTrue;
    state.counters["ratio_binary_to_spawn"] = binary / spawnTrue;
    state.counters["ratio_of_means_launch_to_spawn"] = meanRatio;
    state.counters["extension_self_contained"] = selfContained(extensionPath()) ? 1 : 0;
}
BENCHMARK(BM_LaunchAgainstSpawn)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();

// Diagnostic-2386 over general logs of about 100 MB and 1 GB with a realistic mix of record types, against
// `LC_ALL=C grep -c -E` of the record types it reads over the same file, in one run; with the check's peak
// memory (a fresh process runs it alone) and the size of its result. The check's time runs up to its result in
// the form it goes to the host in; each figure is the best of three runs. Generated logs live in a private folder
// under $TMPDIR (or /tmp) and are removed at the end. ORRIN_BENCH_LOG_MB sets the large log's size (default 1024).
// `--generate FILE MB` writes one such log; `--peak ROOT` runs the check alone on the watch root ROOT and prints
// its peak in KiB; `--encode ROOT` writes its result's wire bytes to the standard output (to compare the results
// of two builds).
#include <Core/WireBytes.h>
#include <Core/WatchPath.h>
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryController.h>
#include <bench/support/BenchCommand.h>
#include <bench/support/BenchTiming.h>
#include <bench/support/BenchWorkspace.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <algorithm>
#include <limits>

namespace fs = std::filesystem;

namespace {

BenchWorkspace& workspace()
{
    static BenchWorkspace w("unclean-shutdown-bench");
    return w;
}

constexpr int kRuns = 3;
const char* kTypesPattern = "^[^|]*[|](109|110|115|210|288|298)[|]";

std::string logFolder() { return workspace().watch() + "/var/mobile/log/support"; }

// A day of a watch's general log, over and over: mostly battery, usage and thermal records, with crashes
// (a third of them of the processes the check follows), stackdumps, memory-pressure kills listing several
// processes, power-management resets and now and then a panic.
void generateLog(const std::string& path, size_t bytes, unsigned seed)
{
    std::mt19937 random(seed);
    std::ofstream out(path, std::ios_base::binary);
    const char* apps[] = {"Weather", "Lobbor", "Maps", "claimd", "Music", "dunmord", "Workout", "Mail", "Photos"};
    auto app = [&] { return apps[random() % 9]; };
    auto number = [&](unsigned n) { return std::to_string(random() % n); };
    size_t written = 0;
    std::string line;
    char date[40];
    for (uint64_t t = 1797206400; written < bytes; t += 1 + random() % 3) {
        std::snprintf(date, sizeof date, "2026-12-%02uT%02u:%02u:%02uZ", static_cast<unsigned>(1 + (t / 86400) % 28),
                      static_cast<unsigned>((t / 3600) % 24), static_cast<unsigned>((t / 60) % 60),
                      static_cast<unsigned>(t % 60));
        line = date;
        unsigned pick = random() % 100;
        if (pick < 30)
            line += "|141|F5K" + number(100000) + "|" + number(100) + "|" + number(5000) + "|" + number(4200) + "|0";
        else if (pick < 50)
            line += "|" + std::to_string(1 + random() % 3) + "|" + number(80000) + "|" + number(300000) + "|" + number(100);
        else if (pick < 60)
            line += "|ThermalLevel|" + number(45) + "." + number(10);
        else if (pick < 66)
            line += "|101|x|" + number(4) + "|" + number(3) + "|0|" + number(3000);
        else if (pick < 70)
            line += std::string("|backup|") + (random() % 2 ? "MelodexBackup" : "NimbrelRestore") + "|" + number(3);
        else if (pick < 78)
            line += "|116|user|" + std::string(app()) + "|com.example.app" + number(40) + "|open";
        else if (pick < 88)
            line += std::string("|109|crash|user|") + app() + "|com.example.app" + number(40) +
                    "|EXC_BAD_ACCESS (SIGSEGV) at 0x" + number(1000000) + " in thread " + number(12);
        else if (pick < 92)
            line += std::string("|288|stackdump|user|") + app() + "|com.example.app" + number(40) +
                    "|watchdog timeout|0x8badf00d;0x" + number(65536);
        else if (pick < 96) {
            line += std::string("|298|") + number(4) + "|" + app() + "|";
            for (int i = 0; i < 6; ++i)
                line += std::string(i ? ";" : "") + app() + "+" + (random() % 2 ? "suspended" : "running") + "+memorylimit";
            line += "|" + number(900000000);
        } else if (pick < 99)
            line += "|115|pmu|" + number(9) + "|" + number(3) + "|" + number(12) + "|" + number(2) + "|fault" + number(9);
        else
            line += std::string("|") + (random() % 2 ? "210" : "110") + "|panic|cpu " + number(4) + " caller 0x" + number(1000000);
        line += '\n';
        out << line;
        written += line.size();
    }
}

struct CheckRun {
    size_t entries = 0;
    size_t resultBytes = 0;
    std::optional<int64_t> status;
};

// The check's run up to the result in the form it goes to the host in (the runtime passes these bytes on).
CheckRun runCheck(bool countEntries)
{
    auto check = std::make_shared<UncleanShutdownHistoryController>();
    check->setupWithInputs(nullptr, nullptr);
    check->start();
    core::WireBytes wire = check->result()->wire();
    CheckRun run;
    run.status = check->result()->statusCode();
    run.resultBytes = wire.size();
    if (countEntries) {
        auto entries = check->result()->data().get("entries");
        run.entries = entries && entries->ifArray() ? entries->ifArray()->size() : 0;
    }
    return run;
}

long peakKiB()
{
    // The child tells its own peak: the one the kernel gives for it would count this process's too.
    auto run = runBenchCommand({fs::read_symlink("/proc/self/exe").string(), "--peak", workspace().watch()});
    return reportedPeakKiB(run);
}

void BM_UncleanShutdownAgainstGrep(benchmark::State& state)
{
    size_t megabytes = static_cast<size_t>(state.range(0));
    if (megabytes > 100)
        if (const char* env = std::getenv("ORRIN_BENCH_LOG_MB"))
            megabytes = static_cast<size_t>(std::atol(env));
    fs::create_directories(logFolder());
    const std::string log = logFolder() + "/general.log";
    generateLog(log, megabytes << 20, 7);
    std::vector<std::string> grep = {"env", "LC_ALL=C", "grep", "-c", "-E", kTypesPattern, log};
    runBenchCommand(grep);   // both read from the page cache
    CheckRun run;
    double check = 0, grepSeconds = 0;
    std::string grepCount;
    for (auto _ : state) {
        // The best of kRuns of each, taken in turns, so that a moment of load elsewhere weighs on neither alone.
        check = grepSeconds = std::numeric_limits<double>::infinity();
        for (int i = 0; i < kRuns; ++i) {
            check = std::min(check, benchSeconds([&] { run = runCheck(false); }));
            auto g = runBenchCommand(grep);
            grepSeconds = std::min(grepSeconds, g.seconds);
            grepCount = g.output;
        }
        state.SetIterationTime(check);
    }
    state.counters["log_MB"] = static_cast<double>(fs::file_size(log)) / (1 << 20);
    state.counters["status"] = static_cast<double>(run.status.value_or(-12345));
    state.counters["records_of_its_types"] = std::atof(grepCount.c_str());
    state.counters["entries"] = static_cast<double>(runCheck(true).entries);
    state.counters["check_s"] = check;
    state.counters["grep_s"] = grepSeconds;
    state.counters["ratio_check_to_grep"] = check / grepSeconds;
    state.counters["result_MB"] = static_cast<double>(run.resultBytes) / (1 << 20);
    state.counters["peak_KiB"] = static_cast<double>(peakKiB());
    fs::remove(log);
}
BENCHMARK(BM_UncleanShutdownAgainstGrep)->Arg(100)->Arg(1024)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--generate") {   // a log for looking at the check by hand
        generateLog(argv[2], static_cast<size_t>(std::atol(argv[3])) << 20, 7);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--encode") {   // the result's wire bytes on stdout
        core::WatchPath::setRoot(std::string(argv[2]));
        auto check = std::make_shared<UncleanShutdownHistoryController>();
        check->setupWithInputs(nullptr, nullptr);
        check->start();
        auto bytes = check->result()->wire().joined();
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        core::WatchPath::setRoot(std::string(argv[2]));
        if (runCheck(false).status != 0)
            return 1;
        std::printf("%ld\n", ownPeakKiB());
        return 0;
    }
    core::WatchPath::setRoot(workspace().watch());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

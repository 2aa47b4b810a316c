// The general-log collector over a generated log of more than 1 GB against `grep -c` for the same record type,
// with the collector's peak memory for a small and the large log; the archive writer on 500 crash-report-sized
// files against `tar -czf`. Generated data lives in a private folder under $TMPDIR (or /tmp) and is removed
// at the end. ORRIN_BENCH_LOG_MB sets the size of the large log (default 1100).
#include <Vexbase/DAGeneralLogConstants.h>
#include <Vexbase/VBGeneralLogCollector.h>
#include <Vexbase/VBGeneralLogWriter.h>
#include <Vexbase/VBMutableArchive.h>
#include <bench/support/BenchBacktrace.h>
#include <bench/support/BenchCommand.h>
#include <bench/support/BenchTiming.h>
#include <bench/support/BenchWorkspace.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Times two pieces of our own code against the command-line tool that does the same job, on inputs
// generated once and shared. Each benchmark asks for the one workspace, fills its folder if the
// data is not there yet, times both sides in turn and reports the figures and their ratios as
// counters. Peak memory is taken afterwards in forked children, away from the timed part. The base
// class is built before the folder members, so their initialisers can already call root().
struct Workspace : BenchWorkspace {
    std::string smallLogFolder = root() + "/small";
    std::string largeLogFolder = root() + "/large";
    std::string reportsFolder = root() + "/reports";
    Workspace() : BenchWorkspace("vexbase-bench")
    {
        for (const auto& f : {smallLogFolder, largeLogFolder, reportsFolder})
            fs::create_directories(f);
    }
};

// The static is made at the first call and lives until normal process exit, so repeated runs find
// the data of the first one.
Workspace& workspace()
{
    static Workspace w;
    return w;
}

// A log of mixed record types; about one line in eight is of type "141".
void generateLog(const std::string& folder, size_t megabytes)
{
    auto writer = VBGeneralLogWriter::open(folder + "/" + std::string(DALogFileName), VBGeneralLogWriter::Mode::Truncate);
    // The fixed seed gives the same record contents on every run, so timings of different runs
    // compare like with like.
    std::mt19937_64 random(42);
    const char* types[] = {"141", "109", "288", "ThermalLevel", "1", "2", "3", "backup"};
    const size_t target = megabytes << 20;
    size_t written = 0;
    double t = 1790000000;
    writer->writeHeader(core::Date::fromTimeIntervalSince1970(t), core::Date::fromTimeIntervalSince1970(t - 86400),
                        std::nullopt);
    std::vector<std::string> fields;
    while (written < target) {
        // Time stamps rise by half a second per record: 1100 MB at 140 bytes is about 8.2 million
        // records, or some 48 days of log.
        t += 0.5;
        const char* type = types[random() % 8];
        fields.clear();
        fields.push_back("F5K" + std::to_string(random() % 100000));
        for (int i = 0; i < 12; ++i)
            fields.push_back(std::to_string(random() % 100000) + "." + std::to_string(random() % 100));
        fields.push_back("com.example.app" + std::to_string(random() % 50));
        writer->writeRecord(core::Date::fromTimeIntervalSince1970(t), type, fields);
        // The loop stops on this estimate, not on bytes really written, so the file can end up
        // larger or smaller than asked; the file_MB counter reads the true size.
        written += 140;   // about the size of one record
    }
    writer->close();
}

size_t collectorCount(const std::string& folder)
{
    size_t count = 0;
    auto collector = VBGeneralLogCollector::initWithLogIDs({"141"}, {folder});
    collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& line) {
        // The comparison adds 1 or 0. Asking for the string makes the collector's field handling
        // part of the measured work, and a line where it comes back empty is not counted.
        count += line->blankingStringFromFieldAtIndex(2).size() > 0;
        return false;
    });
    return count;
}

// Peak resident memory (KiB) of a child process that runs the collector over the folder.
long collectorPeakKiB(const std::string& folder)
{
    // A process's peak never falls again, so measuring in this process would carry over earlier
    // peaks. A fresh child gives each folder its own figure, and leaving through _exit keeps the
    // child from running the workspace's destructor and deleting the data under the parent.
    pid_t pid = ::fork();
    if (pid == 0) {
        collectorCount(folder);
        ::_exit(0);
    }
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    // wait4 fills the usage of this one child, so an earlier grep or tar cannot raise it. Linux
    // gives the value in KiB.
    return usage.ru_maxrss;
}

void BM_CollectorAgainstGrep(benchmark::State& state)
{
    auto& w = workspace();
    size_t megabytes = 1100;
    if (const char* env = std::getenv("ORRIN_BENCH_LOG_MB"))
        megabytes = static_cast<size_t>(std::atol(env));
    // The small log is written first, so a large log on disk means the small one is complete too.
    // The second and third repetitions skip generation here.
    if (!fs::exists(w.largeLogFolder + "/general.log")) {
        generateLog(w.smallLogFolder, 64);
        generateLog(w.largeLogFolder, megabytes);
    }
    std::string largeLog = w.largeLogFolder + "/general.log";
    // The bars keep the match to a whole field. The other generated fields hold a dot or begin
    // with letters, so 141.7 does not count as a hit. No shell is involved, so the bars need no
    // quoting.
    std::vector<std::string> grep = {"grep", "-c", "-F", "|141|", largeLog};
    runBenchCommand(grep);   // both read from the page cache
    size_t count = 0;
    double collector = 0, grepSeconds = 0;
    std::string grepCount;
    for (auto _ : state) {
        collector = benchSeconds([&] { count = collectorCount(w.largeLogFolder); });
        auto g = runBenchCommand(grep);
        grepSeconds = g.seconds;
        grepCount = g.output;
        // Only the collector's time becomes the benchmark's own; grep's appears in the counters
        // alone.
        state.SetIterationTime(collector);
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(largeLog)) / (1 << 20);
    state.counters["records"] = static_cast<double>(count);
    // grep -c prints its count as text, and atof stops at the newline. Shown beside the
    // collector's count, it lets a difference between the two be seen.
    state.counters["grep_records"] = std::atof(grepCount.c_str());
    state.counters["collector_s"] = collector;
    state.counters["grep_s"] = grepSeconds;
    state.counters["ratio_collector_to_grep"] = collector / grepSeconds;
    state.counters["peak_KiB_64MB_log"] = static_cast<double>(collectorPeakKiB(w.smallLogFolder));
    state.counters["peak_KiB_large_log"] = static_cast<double>(collectorPeakKiB(w.largeLogFolder));
}
BENCHMARK(BM_CollectorAgainstGrep)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Text like a crash report: a header line, key-value lines and thread backtraces, 20 to 60 KB.
void generateReports(const std::string& folder)
{
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        std::ofstream out(folder + "/App-" + std::to_string(i) + ".orc");
        out << "{\"report_type\":109,\"bundleID\":\"com.example.app" << i % 17 << "\"}\n";
        out << "Date/Time: 2026-12-21 10:35:" << i % 60 << ".123 +0000\nVersion: 1.2 (34)\nException Codes: 0x1, 0x"
            << random() % 4096 << "\n";
        // The size asked for lies between 20000 and 59999, so 500 files come to roughly 20 MB.
        writeBenchBacktraces(out, random, 20000 + random() % 40000);
    }
}

void BM_ArchiveAgainstTar(benchmark::State& state)
{
    auto& w = workspace();
    if (!fs::exists(w.reportsFolder + "/App-0.orc"))
        generateReports(w.reportsFolder);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(w.reportsFolder))
        files.push_back(e.path().string());
    // Directory order is unspecified. Sorting gives both archivers the same sequence, which
    // matters because compression depends on what lies close together.
    std::sort(files.begin(), files.end());
    std::string tarOut = w.root() + "/tar-out.tar.gz";
    // With -C the files can be named without their folder, so tar stores short entry names.
    std::vector<std::string> tar = {"tar", "-czf", tarOut, "-C", w.reportsFolder};
    for (const auto& f : files)
        tar.push_back(fs::path(f).filename().string());
    double writer = 0, tarSeconds = 0;
    uintmax_t ourSize = 0;
    for (auto _ : state) {
        // Declared outside the timed lambda so that reading the size and removing the file are not
        // timed. Without a path, the size stays 0.
        std::optional<std::string> path;
        writer = benchSeconds([&] {
            auto archive = VBMutableArchive::archive();
            core::ErrorPtr error;
            for (const auto& f : files)
                archive->addURL(f, &error);
            path = archive->archiveAsTempFileWithTemplate("com.tamber.systemstability.XXXXXXXX", ".tar.gz", &error);
        });
        if (path) {
            ourSize = fs::file_size(*path);
            fs::remove(*path);
        }
        tarSeconds = runBenchCommand(tar).seconds;
        state.SetIterationTime(writer);
    }
    uintmax_t tarSize = fs::exists(tarOut) ? fs::file_size(tarOut) : 0;
    uintmax_t input = 0;
    for (const auto& f : files)
        input += fs::file_size(f);
    state.counters["input_MB"] = static_cast<double>(input) / (1 << 20);
    state.counters["writer_s"] = writer;
    state.counters["tar_s"] = tarSeconds;
    state.counters["ratio_writer_to_tar"] = writer / tarSeconds;
    state.counters["writer_bytes"] = static_cast<double>(ourSize);
    state.counters["tar_bytes"] = static_cast<double>(tarSize);
    // A missing or empty tar file gives 0 here instead of a division by zero.
    state.counters["size_ratio"] = tarSize ? static_cast<double>(ourSize) / static_cast<double>(tarSize) : 0;
}
BENCHMARK(BM_ArchiveAgainstTar)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}

// Returning normally matters: static destructors run after main returns, but not if the process is
// killed or leaves through _exit.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;   // the workspace's destructor removes the generated data
}

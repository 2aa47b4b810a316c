// Diagnostic-4282's selection and archive over 2,000 crash reports (about 300 selected) against `tar -czf`
// of the same selection, and Diagnostic-3743 over a 200 MB power-usage history against `gzip -6` and then
// `tar` of the same files; one run each, with the check's peak memory (a child process runs it). Generated
// data lives in a private folder under $TMPDIR (or /tmp) and is removed at the end. ORRIN_BENCH_HISTORY_MB
// sets the history's size (default 200).
#include <Core/VirtualClock.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Services/ApplicationRegistry.h>
#include <Services/CrashReportList.h>
#include <Testery/Diagnostic-3743/BatteryUsageAnalysisController.h>
#include <Testery/Diagnostic-4282/SystemStabilityController.h>
#include <Vexbase/VBDateFormatter.h>
#include <bench/support/BenchBacktrace.h>
#include <bench/support/BenchCommand.h>
#include <bench/support/BenchTiming.h>
#include <bench/support/BenchWorkspace.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

BenchWorkspace& workspace()
{
    static BenchWorkspace w("checks-bench");
    return w;
}

// Peak resident memory (KiB) of a fresh process of this program that runs one workload alone
// ("--peak <workload>"). A fresh process, not a fork: the parent's worker threads do not exist in a fork. The
// child reports its own peak: the kernel's figure for a child counts this process's too.
long peakKiB(const std::string& workload)
{
    return reportedPeakKiB(runBenchCommand({fs::read_symlink("/proc/self/exe").string(), "--peak", workload}));
}

// --- Diagnostic-4282 ---------------------------------------------------------------------------------

const double kNow = 1797206400 + 7 * 86400;   // 2026-12-21

// 2,000 reports of 20 to 60 KB: every seventh of the installed version within the window (about 300),
// the others older, of another version or excluded by an exception code.
std::vector<std::string> generateReports(const std::string& folder)
{
    std::mt19937 random(11);
    auto format = VBDateFormatter::sharedFormatter()->formatterWithType(5);
    std::vector<std::string> selected;
    for (int i = 0; i < 2000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "App-%04d.orc", i);
        bool pick = i % 7 == 0;
        double daysAgo = pick ? 1 + i % 10 : (i % 3 == 0 ? 30 : 2);
        std::string version = pick || i % 3 == 0 ? "1.2.0 (34)" : (i % 3 == 1 ? "1.1 (33)" : "1.2 (34)");
        std::string codes = pick || i % 3 != 2 ? "0x1, 0x2" : "0x1, 0xdead";
        std::ofstream out(folder + "/" + name);
        out << "{\"report_type\":\"109\",\"bundleID\":\"com.example.app" << i % 5 << "\"}\n";
        out << "Incident Identifier: " << i << "\nDate/Time:       "
            << format->stringFromDate(core::Date::fromTimeIntervalSince1970(kNow - daysAgo * 86400)).value_or("")
            << "\nVersion:         " << version << "\nException Codes: " << codes << "\n";
        writeBenchBacktraces(out, random, 20000 + random() % 40000);
        // A version 1.2 (34) report is of the installed version too (the ".0" is dropped).
        if (pick || (version == "1.2 (34)" && codes == "0x1, 0x2" && daysAgo < 14))
            selected.push_back(name);
    }
    return selected;
}

void installApps()
{
    auto registry = services::ApplicationRegistry::create();
    registry->setReadsWatchFile(false);
    for (int i = 0; i < 5; ++i)
        registry->setRecord({"com.example.app" + std::to_string(i), true, "App", "34", "1.2"});
    services::ApplicationRegistry::setShared(registry);
}

std::optional<int64_t> runSystemStability(std::optional<std::string>* archive)
{
    auto inputs = std::make_shared<SystemStabilityInputs>();
    inputs->validateAndInitializeParameters(core::Dictionary{
        {"bundleIDs", core::Array{"com.other.*"}}, {"exceptionCodes", core::Array{"0xdead"}}, {"maxLogs", 0}});
    auto check = std::make_shared<SystemStabilityController>();
    check->setupWithInputs(inputs, nullptr);
    check->start();
    if (archive && !check->result()->files().empty())
        *archive = check->result()->files()[0];
    return check->result()->statusCode();
}

void BM_SystemStabilityAgainstTar(benchmark::State& state)
{
    auto& w = workspace();
    core::VirtualTime time(core::Date::fromTimeIntervalSince1970(kNow));
    installApps();
    std::string folder = *core::WatchPath::hostPath(services::CrashReportList::kDefaultWatchFolder);
    fs::create_directories(folder);
    auto selected = generateReports(folder);
    std::string tarOut = w.root() + "/selection.tar.gz";
    std::vector<std::string> tar = {"tar", "-czf", tarOut, "-C", folder};
    tar.insert(tar.end(), selected.begin(), selected.end());
    double check = 0, tarSeconds = 0;
    uintmax_t ourSize = 0;
    std::optional<int64_t> status;
    for (auto _ : state) {
        std::optional<std::string> archive;
        check = benchSeconds([&] { status = runSystemStability(&archive); });
        if (archive) {
            ourSize = fs::file_size(*archive);
            fs::remove(*archive);
        }
        tarSeconds = runBenchCommand(tar).seconds;
        state.SetIterationTime(check);
    }
    state.counters["reports"] = 2000;
    state.counters["selected"] = static_cast<double>(selected.size());
    state.counters["status"] = static_cast<double>(status.value_or(-12345));
    state.counters["check_s"] = check;
    state.counters["tar_s"] = tarSeconds;
    state.counters["ratio_check_to_tar"] = check / tarSeconds;
    state.counters["size_ratio"] = static_cast<double>(ourSize) / static_cast<double>(fs::file_size(tarOut));
    ::setenv("CHECKS_BENCH_WATCH", w.watch().c_str(), 1);
    state.counters["peak_KiB"] = static_cast<double>(peakKiB("4282"));
    fs::remove_all(folder);
}
BENCHMARK(BM_SystemStabilityAgainstTar)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- Diagnostic-3743 ---------------------------------------------------------------------------------

// The power-usage history service, answered from files generated beforehand: its copy of the current
// history and its archived files are hard links, so the check's time is its own work.
class PreparedHistory : public BatteryUsageAnalysisController {
public:
    std::string currentFile;
    std::vector<std::string> archivedFiles;

protected:
    std::optional<core::Dictionary> queryJoulary(const std::string& name, const core::Dictionary& input) override
    {
        if (name == "SafeLogFile") {
            std::string path = *input.get("path")->ifString();
            fs::create_hard_link(currentFile, *core::WatchPath::hostPath(path));
            return core::Dictionary{{"path", path}};
        }
        std::string folder = *input.get("folder")->ifString();
        std::string host = *core::WatchPath::hostPath(folder);
        for (const auto& file : archivedFiles)
            fs::create_hard_link(file, host + "/" + fs::path(file).filename().string());
        return core::Dictionary{{"folder", folder}};
    }
};

// Records like the history's rows: a time, a few counters and names, compressible as such data is.
void generateHistory(const std::string& path, size_t bytes, unsigned seed)
{
    std::mt19937 random(seed);
    std::ofstream out(path, std::ios_base::binary);
    const char* nodes[] = {"Display", "CPU", "Radio", "GPS", "Audio", "Haptics", "Sensors", "Storage"};
    size_t written = 0;
    std::string line;
    for (uint64_t t = 1797206400; written < bytes; t += 1 + random() % 5) {
        line = "INSERT INTO PLEnergy VALUES(" + std::to_string(t) + ",'" + nodes[random() % 8] + "'," +
               std::to_string(random() % 100000) + "," + std::to_string(random() % 1000) + "." +
               std::to_string(random() % 100) + ",'com.example.app" + std::to_string(random() % 40) + "');\n";
        out << line;
        written += line.size();
    }
}

std::optional<int64_t> runBatteryUsage(const PreparedHistory& prepared, std::optional<std::string>* archive)
{
    core::VirtualTime time;   // the check's deliberate 5-second wait after opening costs no real time
    auto check = std::make_shared<PreparedHistory>();
    check->currentFile = prepared.currentFile;
    check->archivedFiles = prepared.archivedFiles;
    check->setupWithInputs(nullptr, nullptr);
    check->start();
    check->teardown();
    if (archive && !check->result()->files().empty())
        *archive = check->result()->files()[0];
    return check->result()->statusCode();
}

void BM_BatteryUsageAgainstGzipAndTar(benchmark::State& state)
{
    auto& w = workspace();
    size_t megabytes = 200;
    if (const char* env = std::getenv("ORRIN_BENCH_HISTORY_MB"))
        megabytes = static_cast<size_t>(std::atol(env));
    // The current history takes most of it; four archived files, gzip-compressed already, the rest.
    std::string data = w.root() + "/history";
    fs::create_directories(data);
    PreparedHistory prepared;
    prepared.currentFile = data + "/current.JYSQL";
    generateHistory(prepared.currentFile, megabytes * (1 << 20) * 3 / 4, 1);
    for (int i = 0; i < 4; ++i) {
        std::string plain = data + "/2026-1" + std::to_string(i) + "-01.JYSQL";
        generateHistory(plain, megabytes * (1 << 20) / 16, 2 + i);
        runBenchCommand({"gzip", "-6", "-f", plain});
        prepared.archivedFiles.push_back(plain + ".gz");
    }
    uintmax_t input = fs::file_size(prepared.currentFile);
    for (const auto& f : prepared.archivedFiles)
        input += fs::file_size(f);
    double check = 0, gzipSeconds = 0, tarSeconds = 0;
    std::optional<int64_t> status;
    uintmax_t ourSize = 0, theirSize = 0;
    for (auto _ : state) {
        std::optional<std::string> archive;
        check = benchSeconds([&] { status = runBatteryUsage(prepared, &archive); });
        if (archive) {
            ourSize = fs::file_size(*archive);
            fs::remove(*archive);
        }
        gzipSeconds = runBenchCommand({"gzip", "-6", "-k", "-f", prepared.currentFile}).seconds;
        std::vector<std::string> tar = {"tar", "-cf", w.root() + "/history.tar", "-C", data, "current.JYSQL.gz"};
        for (const auto& f : prepared.archivedFiles)
            tar.push_back(fs::path(f).filename().string());
        tarSeconds = runBenchCommand(tar).seconds;
        theirSize = fs::file_size(w.root() + "/history.tar");
        state.SetIterationTime(check);
    }
    state.counters["input_MB"] = static_cast<double>(input) / (1 << 20);
    state.counters["status"] = static_cast<double>(status.value_or(-12345));
    state.counters["check_s"] = check;
    state.counters["gzip_s"] = gzipSeconds;
    state.counters["tar_s"] = tarSeconds;
    state.counters["ratio_check_to_gzip_tar"] = check / (gzipSeconds + tarSeconds);
    state.counters["size_ratio"] = theirSize ? static_cast<double>(ourSize) / static_cast<double>(theirSize) : 0;
    ::setenv("CHECKS_BENCH_WATCH", w.watch().c_str(), 1);
    ::setenv("CHECKS_BENCH_HISTORY", data.c_str(), 1);
    state.counters["peak_KiB"] = static_cast<double>(peakKiB("3743"));
}
BENCHMARK(BM_BatteryUsageAgainstGzipAndTar)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}

// The workload of a "--peak" process: one check over the data the parent generated.
int runPeakWorkload(const std::string& workload)
{
    const char* watch = std::getenv("CHECKS_BENCH_WATCH");
    if (!watch)
        return 2;
    core::WatchPath::setRoot(std::string(watch));
    std::optional<std::string> archive;
    std::optional<int64_t> status;
    if (workload == "4282") {
        core::VirtualTime time(core::Date::fromTimeIntervalSince1970(kNow));
        installApps();
        status = runSystemStability(&archive);
    } else if (workload == "3743") {
        const char* data = std::getenv("CHECKS_BENCH_HISTORY");
        if (!data)
            return 2;
        PreparedHistory prepared;
        prepared.currentFile = std::string(data) + "/current.JYSQL";
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().extension() == ".gz" && e.path().filename() != "current.JYSQL.gz")
                prepared.archivedFiles.push_back(e.path().string());
        status = runBatteryUsage(prepared, &archive);
    }
    if (archive)
        fs::remove(*archive);
    return status == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        int status = runPeakWorkload(argv[2]);
        if (status == 0)
            std::printf("%ld\n", ownPeakKiB());
        return status;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;   // the workspace's destructor removes the generated data
}

// The touch accuracy test's validation of 1,000,000 positions and their shuffle, against reading the same inputs
// JSON with Core's parser, in one run; with the peak memory of each (a fresh process runs it alone).
// `--peak parse|validate FILE` runs one side alone on the inputs file FILE.
#include <Core/Json.h>
#include <Testery/Diagnostic-3904/TouchAccuracyInputs.h>
#include <Testery/Diagnostic-3904/TouchAccuracyViewController.h>
#include <bench/support/BenchCommand.h>
#include <bench/support/BenchTiming.h>
#include <bench/support/BenchWorkspace.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr size_t kPositions = 1'000'000;

BenchWorkspace& workspace()
{
    static BenchWorkspace w("touch-accuracy-bench");
    return w;
}

// The inputs a host would send: two block sizes and the positions, integers and reals mixed as hosts write them.
std::string inputsText(size_t positions)
{
    std::mt19937 random(11);
    std::ostringstream out;
    out << "{\"parameters\": {\"blockWidth\": 36, \"blockHeight\": 36, \"partialInputTimeout\": 8, \"positions\": [";
    for (size_t i = 0; i < positions; ++i) {
        if (i)
            out << ", ";
        int x = static_cast<int>(random() % 9999) - 4999;   // x.5 stays within the bounds
        int y = static_cast<int>(random() % 10001) - 5000;
        if (i % 2)
            out << "{\"xPos\": " << x << ", \"yPos\": " << y << "}";
        else
            out << "{\"xPos\": " << x << ".5, \"yPos\": " << y / 2 << ".25}";
    }
    out << "]}}";
    return out.str();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios_base::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

core::Dictionary parse(const std::string& text)
{
    core::ErrorPtr error;
    auto value = core::Json::parse(text, &error);
    const auto* inputs = value.ifDictionary();
    const auto* parameters = inputs ? inputs->find("parameters") : nullptr;
    return parameters && parameters->ifDictionary() ? *parameters->ifDictionary() : core::Dictionary{};
}

// Validation and the shuffle set-up does; answers the number of positions shown.
size_t validateAndShuffle(const core::Dictionary& parameters)
{
    TouchAccuracyInputs inputs;
    if (!inputs.validateAndInitializeParameters(parameters))
        return 0;
    inputs.setPositions(TouchAccuracyViewController::shuffledPositions(inputs.positions()));
    return inputs.positions().size();
}

long peakKiB(const char* side, const std::string& file)
{
    // The child reports its own peak: the kernel's figure for a child counts this process's too.
    return reportedPeakKiB(runBenchCommand({fs::read_symlink("/proc/self/exe").string(), "--peak", side, file}));
}

void BM_ValidationAndShuffleAgainstParsing(benchmark::State& state)
{
    const std::string file = workspace().watch() + "/touch-accuracy.json";
    {
        std::ofstream out(file, std::ios_base::binary);
        out << inputsText(kPositions);
    }
    const std::string text = readFile(file);
    double parseSeconds = 0, validateSeconds = 0;
    size_t shown = 0;
    for (auto _ : state) {
        core::Dictionary parameters;
        parseSeconds = benchSeconds([&] { parameters = parse(text); });
        validateSeconds = benchSeconds([&] { shown = validateAndShuffle(parameters); });
        state.SetIterationTime(validateSeconds);
    }
    state.counters["positions"] = static_cast<double>(shown);
    state.counters["json_MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["parse_s"] = parseSeconds;
    state.counters["validate_shuffle_s"] = validateSeconds;
    state.counters["ratio_validate_shuffle_to_parse"] = validateSeconds / parseSeconds;
    state.counters["peak_parse_KiB"] = static_cast<double>(peakKiB("parse", file));
    state.counters["peak_parse_validate_shuffle_KiB"] = static_cast<double>(peakKiB("validate", file));
    fs::remove(file);
}
BENCHMARK(BM_ValidationAndShuffleAgainstParsing)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--peak") {
        auto parameters = parse(readFile(argv[3]));
        bool ok = std::string(argv[2]) == "parse" ? !parameters.empty() : validateAndShuffle(parameters) == kPositions;
        if (ok)
            std::printf("%ld\n", ownPeakKiB());
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

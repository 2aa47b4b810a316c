// The wire encoding against the library's CBOR on the same large dictionary: encode and decode.
// After the runs it prints how much processor time the wire encoding takes relative to CBOR (below 1 is
// faster); processor time, since other work on a shared machine skews elapsed time.
#include <Core/Wire.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

using namespace core;

namespace {

// Keys stay distinct because 7919 and 1000003 share no factor and this count is below 1000003. The
// product i * 7919 must also fit an int, which holds up to i = 271181.
constexpr int kEntries = 100000;

// 100k entries mixing every kind, a third of them small nested containers.
const Value& sampleValue()
{
    // Built once, on the first call, and then shared. Callers fetch it before their timed loop so
    // that building it is not measured.
    static const Value value = [] {
        std::vector<Dictionary::Entry> entries;
        entries.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            // The multiplication scatters the keys so that they do not arrive in order: i = 1
            // gives entry.7919, i = 127 gives 1005713 % 1000003, entry.5710.
            std::string key = "entry." + std::to_string(i * 7919 % 1000003);
            Value v;
            switch (i % 9) {
            // Covers both signs: i = 0 gives -50000, i = 1359 gives 283.
            case 0: v = Value(i * 37 - 50000); break;
            // The added 0.1 gives values such as 0.225 (i = 1) that have no exact single-precision
            // form, so CBOR cannot shorten them to four bytes.
            case 1: v = Value(i * 0.125 + 0.1); break;
            case 2: v = Value("text value number " + std::to_string(i)); break;
            case 3: v = Value(i % 2 == 0); break;
            case 4: v = Value(); break;
            case 5: v = Array{i, "item", 2.5, Array{}}; break;
            // Here i is 6, 15, 24 and so on, so the phase alternates between 0 and 3.
            case 6: v = Dictionary{{"phase", i % 6}, {"suiteName", "Suite"}, {"progress", 0.5}}; break;
            // Sixteen equal bytes holding the low eight bits of i: i = 259 repeats the byte 3.
            case 7: v = Data::fromString(std::string(16, static_cast<char>(i))); break;
            case 8: v = Date::fromTimeIntervalSince1970(1.7e9 + i); break;
            }
            entries.emplace_back(std::move(key), std::move(v));
        }
        return Value(Dictionary(std::move(entries)));
    }();
    return value;
}

// The same data as the library's own value: data as a byte string, dates as their seconds.
nlohmann::json toLibrary(const Value& v)
{
    // Each case dereferences the accessor that matches the kind just tested. A new ValueKind needs
    // its own case, or it ends as null at the bottom.
    switch (v.kind()) {
    case ValueKind::Null: return nullptr;
    case ValueKind::Boolean: return *v.ifBoolean();
    case ValueKind::Integer: return *v.ifInteger();
    case ValueKind::Real: return *v.ifReal();
    case ValueKind::String: return *v.ifString();
    // The binary type makes to_cbor write a CBOR byte string; a plain vector of bytes would become
    // an array of numbers.
    case ValueKind::Data: return nlohmann::json::binary(v.ifData()->vector());
    case ValueKind::Date: return v.ifDate()->timeIntervalSince1970();
    case ValueKind::Array: {
        // Starting from an explicit array keeps an empty one an array; a default-constructed json
        // would stay null. The sample does contain empty arrays.
        nlohmann::json out = nlohmann::json::array();
        for (const Value& item : *v.ifArray())
            out.push_back(toLibrary(item));
        return out;
    }
    case ValueKind::Dictionary: {
        // Explicit for the same reason as the array: an empty dictionary must stay an object.
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, item] : *v.ifDictionary())
            out[key] = toLibrary(item);
        return out;
    }
    }
    return nullptr;
}

const nlohmann::json& sampleLibraryValue()
{
    // Converted once, so both CBOR benchmarks work from the same data as the wire ones and pay for
    // the conversion outside their loops.
    static const nlohmann::json value = toLibrary(sampleValue());
    return value;
}

void BM_WireEncode(benchmark::State& state)
{
    const Value& v = sampleValue();
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = Wire::encode(v);
        // Every iteration encodes the same value, so the last size stands for all of them in the
        // totals below.
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["size"] = static_cast<double>(bytes);
}

void BM_WireDecode(benchmark::State& state)
{
    // Encoded once before the loop, so only decoding is timed.
    auto bytes = Wire::encode(sampleValue());
    for (auto _ : state) {
        // A fresh error for each pass, so that one reported earlier cannot be taken for this
        // one's.
        ErrorPtr error;
        Value v = Wire::decode(bytes, &error);
        if (error)
            state.SkipWithError(error->description().c_str());
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_CborEncode(benchmark::State& state)
{
    const nlohmann::json& j = sampleLibraryValue();
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = nlohmann::json::to_cbor(j);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["size"] = static_cast<double>(bytes);
}

void BM_CborDecode(benchmark::State& state)
{
    auto bytes = nlohmann::json::to_cbor(sampleLibraryValue());
    for (auto _ : state) {
        // Needs no error check like the wire side's: from_cbor throws on malformed input by
        // default.
        nlohmann::json j = nlohmann::json::from_cbor(bytes);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// printRatios finds the runs by these exact names. Adding Arg or Iterations would append a suffix
// to the reported name, and the ratio would silently disappear.
BENCHMARK(BM_WireEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CborEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CborDecode)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of each run so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only when stdout is a terminal, so redirected output holds no escape codes.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as mean and median are passed over. With repetitions, the last one
        // overwrites those before it.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
        // The base class prints the usual table; without this call the results would not appear.
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const
    {
        for (const char* what : {"Encode", "Decode"}) {
            auto wire = m_seconds.find(std::string("BM_Wire") + what);
            auto cbor = m_seconds.find(std::string("BM_Cbor") + what);
            // A filter may have left out one side, in which case there is no ratio to print. The
            // last test prevents a division by zero.
            if (wire == m_seconds.end() || cbor == m_seconds.end() || cbor->second <= 0)
                continue;
            std::printf("%s: wire takes %.2f of the processor time of CBOR\n", what, wire->second / cbor->second);
        }
    }

private:
    // By benchmark name, in the run's own time unit, here milliseconds. The unit cancels in the
    // ratio as long as both sides of a pair use the same one.
    std::map<std::string, double> m_seconds;
};

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter collects its times during this call, so the ratios can be printed only after
    // it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

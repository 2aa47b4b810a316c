// `profileWithFilter` without a filter on watch-regular.json, and on the same watch whose service plane is
// grown by filler entries up to 10,000, to show how the answer's time grows with the registry: each
// registry-name lookup walks the whole plane once, so the time should grow linearly (the report's BigO line).
// There is no outside tool doing the same work, so there is no ratio to one. Log lines go to /dev/null while
// the benchmarks run (the profile logs every probe).
#include <Core/TemporaryWatchRoot.h>
#include <Diagnostics/Shared/Components/DAComponentManager.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void loadRegularWatch()
{
    ::setenv("ORRIN_SOURCE_DIR", ORRIN_PROFILE_BENCH_SOURCE_DIR, 0);
    if (auto error = DAProbeFixture::loadProfile("watch-regular.json")) {
        std::fprintf(stdout, "cannot load watch-regular.json: %s\n", error->description().c_str());
        std::exit(1);
    }
}

// Grows the service plane to `total` entries with devices the probes do not look for.
void growServicePlane(int64_t total)
{
    auto registry = hw::DeviceRegistry::shared();
    std::shared_ptr<hw::RegistryIterator> it;
    registry->createIterator(hw::DeviceRegistry::kServicePlane, true, &it);
    int64_t count = 0;
    while (it && it->next())
        ++count;
    auto root = registry->planeRoot(hw::DeviceRegistry::kServicePlane);
    for (int64_t i = count; i < total; ++i) {
        std::string name = "filler-" + std::to_string(i);
        std::vector<uint8_t> bytes(name.begin(), name.end());
        bytes.push_back(0);
        registry->attach(root, hw::RegistryEntry::create("PlatformDevice", name,
                                                         {{"name", hw::RegistryValue::data(core::Data(bytes))}}));
    }
}

void BM_ProfileRegularWatch(benchmark::State& state)
{
    core::TemporaryWatchRoot root;
    loadRegularWatch();
    auto manager = DAComponentManager::create();
    size_t components = 0;
    for (auto _ : state) {
        auto profile = manager->profile();
        components = profile.size();
        benchmark::DoNotOptimize(profile);
    }
    state.counters["components"] = static_cast<double>(components);
}
BENCHMARK(BM_ProfileRegularWatch)->Unit(benchmark::kMillisecond);

void BM_ProfileGrownRegistry(benchmark::State& state)
{
    core::TemporaryWatchRoot root;
    loadRegularWatch();
    growServicePlane(state.range(0));
    auto manager = DAComponentManager::create();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->profile());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProfileGrownRegistry)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(7500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        ::dup2(quiet, STDERR_FILENO);
        ::close(quiet);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

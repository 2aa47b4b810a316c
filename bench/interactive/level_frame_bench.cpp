// bench/interactive/level_frame_bench.cpp
// One display frame of the orientation test's level while the watch turns: the classifier, the seven
// transforms and the label, then the window drawn. Reports the median and 99th-percentile frame against the
// 16.7 ms budget of a 60 Hz frame, as ratios.
#include <Core/RunLoop.h>
#include <Core/TemporaryWatchRoot.h>
#include <Sensors/SimulatedMotion.h>
#include <Testery/Diagnostic-4154/InteractiveAccelerometerViewController.h>
#include <UI/Window.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <bench/support/BenchFrames.h>
#include <bench/support/BenchTiming.h>
#include <cmath>
#include <vector>

namespace {

std::shared_ptr<InteractiveAccelerometerInputs> inputs()
{
    // The ranges centre on (0, -1, 0): x from -1 to 1, y from -2 to 0, z from -1 to 1.
    core::Dictionary bounds{{"lowerBoundOffsetX", -1}, {"upperBoundOffsetX", 1}, {"lowerBoundOffsetY", -2},
                            {"upperBoundOffsetY", 0}, {"lowerBoundOffsetZ", -1}, {"upperBoundOffsetZ", 1},
                            {"zeroRangeThreshold", 2}, {"degreesShiftRangeThreshold", 10}};
    auto in = std::make_shared<InteractiveAccelerometerInputs>();
    in->validateAndInitializePredicates({{"type", "Accelerometer"}});
    in->validateAndInitializeSpecifications(
        {{"orientations", core::Dictionary{{"portrait", core::Dictionary{{"accelerometer", bounds}}}}},
         {"outputDataRate", 10000},
         {"secondsToRunOrientation", 1}});
    // The timeouts are made very large so that neither is meant to end the test while frames are
    // being measured.
    in->validateAndInitializeParameters(
        {{"orientations", core::Array{"portrait"}}, {"notStationaryTimeout", 3600}, {"holdStationaryTimeout", 3600}});
    return in;
}

}

static void BM_LevelFrameWithRender(benchmark::State& state)
{
    // Declared first, so it is destroyed last, after the window and the test.
    core::TemporaryWatchRoot root;
    // The simulated sensors become the shared ones before the view controller is created and
    // started, so that it can find them.
    auto system = hw::HIDEventSystem::create();
    system->addService(hw::HIDService::create({{"PrimaryUsagePage", 0xFF00}, {"PrimaryUsage", 3}}, 20));
    hw::HIDEventSystem::setShared(system);
    auto motion = sensors::SimulatedMotion::create({});
    sensors::SimulatedMotion::setShared(motion);
    auto test = std::make_shared<InteractiveAccelerometerViewController>();
    auto window = ui::Window::createOnMainScreen();
    window->setRootViewController(test);
    test->setupWithInputs(inputs(), nullptr);
    test->start();
    window->makeKeyAndVisible();
    core::RunLoop::main()->runFor(0.05);   // the first device motion
    std::vector<double> frames;
    double angle = 0;
    for (auto _ : state) {
        // A twentieth of a radian per frame: 300 frames make 15 radians, about 2.4 turns, so the
        // level passes through every direction.
        angle += 0.05;
        // The vector keeps length 1 at every angle, since 0.8² + 0.6² = 1. It is set outside the
        // timed work.
        motion->setGravity({std::sin(angle) * 0.8, -std::cos(angle) * 0.8, -0.6});
        frames.push_back(benchSeconds([&] {
            // Called directly, with no turn of the run loop, so the sample holds the frame's work
            // and no waiting.
            test->updateDisplay();
            window->layoutIfNeeded();
            // The snapshot forces the window to be drawn, and DoNotOptimize keeps its result in
            // use.
            benchmark::DoNotOptimize(window->snapshot());
        }));
    }
    benchReportFrames(state, frames);
    // The test is torn down while the shared sensors still exist; they are cleared afterwards.
    test->teardown();
    sensors::SimulatedMotion::setShared({});
    hw::HIDEventSystem::setShared({});
}
// A fixed count gives the percentiles enough samples: with 300, the 99th is the sorted sample at
// index 297, the third slowest.
BENCHMARK(BM_LevelFrameWithRender)->Unit(benchmark::kMillisecond)->Iterations(300);

BENCHMARK_MAIN();

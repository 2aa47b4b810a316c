// bench/interactive/pressel_press_bench.cpp
// One force update of a press on the Pressel test's target, as the wearer sends one every 1/60 s: the touch
// device hands it to the run loop, the press machine takes it, the ring is redrawn, then the window drawn.
// Reports the median and 99th-percentile update against the 16.7 ms budget of a 60 Hz frame, as ratios.
#include <Core/RunLoop.h>
#include <Core/TemporaryWatchRoot.h>
#include <Hardware/MultitouchController.h>
#include <Testery/Diagnostic-3942/PresselViewController.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <benchmark/benchmark.h>
#include <bench/support/BenchFrames.h>
#include <bench/support/BenchTiming.h>
#include <vector>

static void BM_PressUpdateWithRender(benchmark::State& state)
{
    core::TemporaryWatchRoot root;
    auto touch = hw::MultitouchController::create();
    hw::MultitouchController::setShared(touch);
    auto inputs = std::make_shared<PresselInputs>();
    inputs->validateAndInitializeSpecifications(
        {{"startingCircleRatio", 0.3}, {"endingCircleRatio", 1.0}, {"gridRows", 3}, {"gridColumns", 3}});
    inputs->validateAndInitializeParameters({{"pressurePoints", core::Array{1000}},
                                             {"presselSensitivityText", "Press"},
                                             {"noInputTimeout", 3600},
                                             {"partialInputTimeout", 3600}});
    auto test = std::make_shared<PresselViewController>();
    auto window = ui::Window::createOnMainScreen();
    window->setRootViewController(test);
    window->makeKeyAndVisible();
    test->setupWithInputs(inputs, nullptr);
    test->start();
    ui::Point target = test->machine().testCoordinate(test->machine().currentTarget());
    auto size = ui::Screen::mainScreen()->bounds().size;
    hw::MTTouch press{1, hw::MTTouch::kStateTouching, static_cast<float>(target.x / size.width),
                      static_cast<float>(1 - target.y / size.height), 0};
    std::vector<double> frames;
    float force = 0;
    for (auto _ : state) {
        // Up to just below the point and down again: the press goes on, the ring keeps changing.
        force = force >= 990 ? 1 : force + 7;
        press.force = force;
        frames.push_back(benchSeconds([&] {
            touch->sendPathUpdate(0, press);
            core::RunLoop::main()->runFor(0);
            window->layoutIfNeeded();
            benchmark::DoNotOptimize(window->snapshot());
        }));
    }
    benchReportFrames(state, frames);
    state.counters["ring_ratio"] = test->presselRingView()->pressureRatio();
    test->teardown();
    hw::MultitouchController::setShared({});
}
BENCHMARK(BM_PressUpdateWithRender)->Unit(benchmark::kMillisecond)->Iterations(300);

BENCHMARK_MAIN();

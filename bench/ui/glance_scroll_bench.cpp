// bench/ui/glance_scroll_bench.cpp
// One scroll frame of the quick-settings glance on the compact watch: the content moves by a crown step, the
// view is laid out and the window drawn. Reports the median and 99th-percentile frame against the 16.7 ms
// budget of a 60 Hz frame, as ratios, and how many platters were drawn while scrolling (none should be).
#include <Core/TemporaryWatchRoot.h>
#include <Hardware/DeviceAnswers.h>
#include <Hardware/DeviceIdentity.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <bench/support/BenchFrames.h>
#include <bench/support/BenchTiming.h>
#include <quicksettings/KPRFGlanceContentView.h>
#include <quicksettings/KPRFPlatter.h>
#include <quicksettings/KPRFResources.h>
#include <vector>

static void BM_GlanceScrollFrame(benchmark::State& state)
{
    core::TemporaryWatchRoot root;
    hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(0));
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::kCompactSize, 2));
    auto answers = hw::DeviceAnswers::create();
    answers->setAnswer("tamber-internal-install", true);
    answers->setAnswer("H264Encoder1080p60", true);
    answers->setAnswer(hw::kQDWaterLockSupportQuestion, true);
    hw::DeviceAnswers::setShared(answers);
    KPRFResources::setBundlePath(ORRIN_QUICKPANE_BUNDLE);

    auto window = ui::Window::createOnMainScreen();
    auto view = KPRFGlanceContentView::create(window->bounds());
    window->addSubview(view);
    window->makeKeyAndVisible();
    view->setConnectionStatus(1, std::nullopt);
    view->setBatteryPercentage(0.78f);
    window->snapshot();

    std::vector<double> frames;
    uint64_t plattersBefore = KPRFPlattersMade();
    double offset = 0;
    double step = 6;
    for (auto _ : state) {
        double seconds = benchSeconds([&] {
            offset += step;
            if (offset >= view->maximumContentOffset().y || offset <= 0)
                step = -step;
            view->setContentOffset({0, std::clamp(offset, 0.0, view->maximumContentOffset().y)});
            view->layoutIfNeeded();
            benchmark::DoNotOptimize(window->snapshot());
        });
        frames.push_back(seconds);
    }
    benchReportFrames(state, frames);
    state.counters["platters_drawn"] = static_cast<double>(KPRFPlattersMade() - plattersBefore);
    hw::DeviceAnswers::setShared(nullptr);
    hw::DeviceIdentity::setShared(nullptr);
    ui::Screen::setMainScreen(nullptr);
}
BENCHMARK(BM_GlanceScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

BENCHMARK_MAIN();

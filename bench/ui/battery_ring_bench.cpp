// bench/ui/battery_ring_bench.cpp
// The battery glance's drawing costs. The ring shows each percentage from 0 to 100 % with its eight images made
// once, against drawing a ring image anew for each percentage (the ratio is shown time / drawn time). A slider
// drag frame of the power-reserve slider: the knob moves, the control is laid out and the window drawn, against
// the 16.7 ms budget of a 60 Hz frame, with the count of track mask bitmaps made while dragging (none should be).
#include <Core/TemporaryWatchRoot.h>
#include <Hardware/DeviceIdentity.h>
#include <UI/GraphicsContext.h>
#include <UI/Path.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <battery/PWRGColor.h>
#include <battery/PWRGResources.h>
#include <battery/PWRGRingView.h>
#include <battery/PWRGShutDownActionSliderView.h>
#include <benchmark/benchmark.h>
#include <bench/support/BenchFrames.h>
#include <bench/support/BenchTiming.h>
#include <vector>

namespace {
struct RegularWatch {
    RegularWatch()
    {
        hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(1));
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::kRegularSize, 2));
        PWRGResources::setBundlePath(ORRIN_GAUGETTE_BUNDLE);
    }
    ~RegularWatch()
    {
        hw::DeviceIdentity::setShared(nullptr);
        ui::Screen::setMainScreen(nullptr);
    }
    core::TemporaryWatchRoot root;
};

// What a ring that draws itself for every percentage would do: both arcs into a new image.
std::shared_ptr<ui::Image> drawRing(double diameter, double width, int percentage)
{
    auto context = ui::GraphicsContext::createBitmap({diameter, diameter}, 2, false);
    double radius = diameter / 2 - width / 2;
    ui::Point center{diameter / 2, diameter / 2};
    double split = 2 * ui::kPi * percentage / 100.0 - ui::kPi / 2;
    context->setLineWidth(width);
    if (percentage > 0) {
        context->setStrokeColor(PWRGColor::pwrg_onColor());
        context->strokePath(ui::Path::arc(center, radius, -ui::kPi / 2, split, true));
    }
    context->setStrokeColor(PWRGColor::pwrg_offColor());
    context->strokePath(ui::Path::arc(center, radius, split, 3 * ui::kPi / 2, true));
    return context->makeImage();
}
}

static void BM_RingEveryPercentage(benchmark::State& state)
{
    RegularWatch watch;
    auto window = ui::Window::createOnMainScreen();
    auto ring = PWRGRingView::create({0, 0, 35, 35});
    ring->setOnColor(PWRGColor::pwrg_onColor());
    ring->setOffColor(PWRGColor::pwrg_offColor());
    ring->setRingWidth(4);
    window->addSubview(ring);
    window->makeKeyAndVisible();
    uint64_t drawnBefore = ring->imagesDrawn();
    double shown = 0, drawn = 0;
    for (auto _ : state) {
        shown += benchSeconds([&] {
            for (int p = 0; p <= 100; ++p) {
                ring->setOnPercentage(p);
                ring->layoutIfNeeded();
                benchmark::DoNotOptimize(ring->rotatedImage()->transform());
            }
        });
        drawn += benchSeconds([&] {
            for (int p = 0; p <= 100; ++p)
                benchmark::DoNotOptimize(drawRing(35, 4, p));
        });
    }
    double n = static_cast<double>(state.iterations());
    state.counters["shown_ms"] = shown / n * 1000;
    state.counters["drawn_ms"] = drawn / n * 1000;
    state.counters["shown_over_drawn"] = drawn > 0 ? shown / drawn : 0;
    state.counters["ring_images_drawn"] = static_cast<double>(ring->imagesDrawn() - drawnBefore);
}
BENCHMARK(BM_RingEveryPercentage)->Unit(benchmark::kMillisecond)->Iterations(50);

static void BM_SliderDragFrame(benchmark::State& state)
{
    RegularWatch watch;
    auto window = ui::Window::createOnMainScreen();
    auto slider = PWRGShutDownActionSliderView::create({0.5, 78.5, 155, 44});
    slider->setKnobWidth(40);
    slider->setKnobInsets({2, 2, 2, 2});
    slider->setStyle(1);
    slider->setTextStyle(1);
    slider->setBackgroundColor(PWRGColor::pwrg_onButtonPlatterColor());
    slider->setKnobColor(PWRGColor::pwrg_onColor());
    slider->setTrackText("Power\nReserve");
    window->addSubview(slider);
    window->makeKeyAndVisible();
    window->snapshot();
    double start = slider->knobMinimumX() + 5;
    slider->handleSlide({ui::GestureRecognizerState::Began, start, 0});
    uint64_t masksBefore = slider->trackMaskImagesMade();
    std::vector<double> frames;
    double x = start, step = 2;
    for (auto _ : state) {
        frames.push_back(benchSeconds([&] {
            x += step;
            if (x > start + slider->availableTravel() || x < start)
                step = -step;
            slider->handleSlide({ui::GestureRecognizerState::Changed, x, 60});
            slider->layoutIfNeeded();
            benchmark::DoNotOptimize(window->snapshot());
        }));
    }
    benchReportFrames(state, frames);
    state.counters["mask_bitmaps_made"] = static_cast<double>(slider->trackMaskImagesMade() - masksBefore);
}
BENCHMARK(BM_SliderDragFrame)->Unit(benchmark::kMillisecond)->Iterations(400);

BENCHMARK_MAIN();

// A page change of the display pattern tool, from the crown's movement to the next page's image shown (its
// neighbour decoded on the paging queue and set on the main queue), against reading and decoding one page's
// full-screen PNG with ui::Image::fromFile, the least a page change must do. The tool's images are
// full-screen patterns of the regular watch; the run alternates between pages 1 and 4 and back, so every
// change loads one page and unloads one.
#include <Core/RunLoop.h>
#include <Core/TemporaryWatchRoot.h>
#include <System/DisplayState.h>
#include <Testery/Diagnostic-3906/DisplayPatternToolViewController.h>
#include <UI/Image.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>

namespace {

// A pattern that does not compress to nothing: a grid over noise.
core::Data fullScreenPattern(uint32_t seed)
{
    const auto size = ui::Screen::mainScreen()->pixelSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = (x % 32 < 2 || y % 32 < 2) ? 0xFF : random() & 0x3F;
            pixels[static_cast<size_t>(y * w + x)] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    return core::Data(ui::Image(w, h, 1, std::move(pixels)).pngData());
}

class Assets : public VKResponder {
public:
    std::map<std::string, core::Data> files;
    void getAsset(const std::string& name, AssetCompletion completion) override
    {
        auto it = files.find(name);
        completion(it == files.end() ? std::nullopt : std::optional<core::Data>(it->second));
    }
    void setScreenToBrightness(double value, bool) override { sys::DisplayState::shared()->setBrightness(value); }
};

struct Tool {
    core::TemporaryWatchRoot root;
    std::shared_ptr<Assets> assets = std::make_shared<Assets>();
    std::shared_ptr<DisplayPatternToolViewController> test = std::make_shared<DisplayPatternToolViewController>();
    std::shared_ptr<ui::Window> window = ui::Window::createOnMainScreen();

    Tool()
    {
        core::MutableArray names;
        for (uint32_t i = 0; i < 6; ++i) {
            std::string name = "pattern-" + std::to_string(i) + ".png";
            assets->files[name] = fullScreenPattern(i);
            names.append(name);
        }
        window->setRootViewController(test);
        auto inputs = std::make_shared<DisplayPatternToolInputs>();
        inputs->validateAndInitializeParameters({{"testImages", names.build()},
                                                 {"drawColor", "#FF0000"},
                                                 {"minimumSquareLength", 20},
                                                 {"randomizeImageOrder", false}});
        test->setupWithInputs(inputs, assets);
        test->start();
        window->makeKeyAndVisible();
    }
    ~Tool()
    {
        test->teardown();
        window->setHidden(true);
        window->setRootViewController(nullptr);
    }
    // Moves to `page` and turns the main run loop until the page beyond it in the direction of travel holds
    // its image (the last work of the change).
    void changeTo(int32_t page, int32_t loaded)
    {
        const double height = test->scrollView()->frame().height();
        test->scrollView()->setContentOffset({0, page * height});
        const auto& view = test->imageViews()[static_cast<size_t>(loaded)];
        while (!view->image() || view->superview() != test->scrollView())
            core::RunLoop::main()->runFor(0.00002);
    }
};

void BM_PageChangeToImageShown(benchmark::State& state)
{
    Tool tool;
    tool.changeTo(1, 2);
    bool forward = true;
    for (auto _ : state) {
        // 1 -> 2 loads 3; 2 -> 1 loads 0.
        if (forward)
            tool.changeTo(2, 3);
        else
            tool.changeTo(1, 0);
        forward = !forward;
    }
}
BENCHMARK(BM_PageChangeToImageShown)->Unit(benchmark::kMicrosecond);

void BM_ImageFromFileOfOnePage(benchmark::State& state)
{
    Tool tool;
    const std::string path = tool.test->testImages()[3];
    const double scale = ui::Screen::mainScreen()->scale();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::Image::fromFile(path, scale));
}
BENCHMARK(BM_ImageFromFileOfOnePage)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();

// Rendering a full regular screen at 2x: a few dozen views (labels, buttons, shape layers, images, gradients),
// time per frame against the 16.7 ms budget of a 60 Hz display.
#include <UI/Button.h>
#include <UI/GradientLayer.h>
#include <UI/GraphicsContext.h>
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <UI/Renderer.h>
#include <UI/Screen.h>
#include <UI/ShapeLayer.h>
#include <UI/Window.h>
#include <benchmark/benchmark.h>

using namespace ui;

namespace {
// Builds one fixed window of eight rows, each with a label, a tinted icon, a button and a partial
// ring, above a thin gradient strip, then draws that same window again and again. Construction,
// layout and the walk that counts the tree happen once before the timed loop, so the time per
// frame is that of the renderer call alone. The main screen has to be set before the window, which
// is created on it.
std::shared_ptr<Window> buildScreen()
{
    Screen::setMainScreen(std::make_shared<Screen>(Screen::kRegularSize, 2.0));
    auto window = Window::createOnMainScreen();
    window->setBackgroundColor(Color::blackColor());
    auto icon = [] {
        auto ctx = GraphicsContext::createBitmap({16, 16}, 2);
        ctx->setFillColor(Color::whiteColor());
        ctx->fillEllipse({0, 0, 16, 16});
        return ctx->makeImage()->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate);
    }();
    // Rows are 27 points apart: the last starts at 4 + 7 * 27 = 193 and its label ends at 217,
    // clear of the gradient at 220.
    for (int row = 0; row < 8; ++row) {
        double y = 4 + row * 27;
        auto label = std::make_shared<Label>(Rect{26, y, 110, 24});
        label->setFont(Font::systemFont(15));
        label->setText("Component " + std::to_string(row) + " passed its check");
        label->setNumberOfLines(2);
        label->setFont(Font::systemFont(10));
        window->addSubview(label);
        auto image = std::make_shared<ImageView>(Rect{4, y + 4, 16, 16});
        image->setTintColor(Color::systemGreenColor());
        image->setImage(icon);
        window->addSubview(image);
        auto button = Button::create(ButtonType::System);
        button->setFrame({140, y, 40, 24});
        button->setTitle("GO", ControlState::Normal);
        button->setBackgroundColor(Color::white(0.2));
        button->layer()->setCornerRadius(6);
        window->addSubview(button);
        auto ring = ShapeLayer::create();
        ring->setFrame({120, y + 4, 16, 16});
        ring->setPath(Path::arc({8, 8}, 6, -kPi / 2, 3 * kPi / 2, true));
        ring->setStrokeColor(Color::systemOrangeColor());
        ring->setFillColor(Color::clearColor());
        ring->setLineWidth(2.5);
        ring->setLineCap(LineCap::Round);
        // Runs from 0.1 in the first row to 0.8 in the last, so the rows stroke arcs of different
        // lengths.
        ring->setStrokeEnd(0.1 * (row + 1));
        window->layer()->addSublayer(ring);
    }
    auto gradient = GradientLayer::create();
    gradient->setFrame({0, 220, 184, 4});
    gradient->setColors({Color::systemBlueColor(), Color::systemGreenColor()});
    window->layer()->addSublayer(gradient);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}
}

static void BM_RenderFullScreen(benchmark::State& state)
{
    auto window = buildScreen();
    size_t views = 0, layers = 0;
    // Held in a std::function because the lambda has to call itself; a plain auto lambda could not
    // name itself. A layer without an owning view adds to the layers only.
    std::function<void(const Layer&)> count = [&](const Layer& l) {
        ++layers;
        if (l.owningView())
            ++views;
        for (const auto& s : l.sublayers())
            count(*s);
    };
    count(*window->layer());
    for (auto _ : state) {
        auto image = Renderer::renderView(*window, 2.0);
        benchmark::DoNotOptimize(image);
    }
    state.counters["views"] = double(views);
    state.counters["layers"] = double(layers);
    state.counters["frame_budget_ms"] = 16.7;
    // The rate flag divides by the measured seconds, giving frames that fit in one budget: 100
    // frames in 0.5 s make 0.0167 * 100 / 0.5 = 3.34.
    state.counters["frames_per_budget"] =
        benchmark::Counter(16.7e-3 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFullScreen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

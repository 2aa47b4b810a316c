// bench/ui/layout_bench.cpp
// A layout pass of 200 constrained views: 100 rows stacked in a column, each holding a label-like view with an
// intrinsic size (hugging and compression resistance), against the 16.7 ms budget of a 60 Hz frame.
#include <UI/LayoutConstraint.h>
#include <UI/LayoutEngine.h>
#include <UI/View.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace ui;

namespace {
constexpr double kFrameBudgetMs = 1000.0 / 60.0;   // 16.7 ms

class Label : public View {
public:
    explicit Label(double width) : m_width(width) {}
    Size intrinsicContentSize() const override { return {m_width, 18}; }
    double firstBaselineOffsetFromTop() const override { return 14; }

private:
    double m_width;
};

struct Tree {
    std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 184, 224});
    std::vector<std::shared_ptr<LayoutConstraint>> gaps;

    Tree()
    {
        std::shared_ptr<View> previous;
        for (int i = 0; i < 100; ++i) {
            auto row = std::make_shared<View>();
            row->setTranslatesAutoresizingMaskIntoConstraints(false);
            root->addSubview(row);
            auto label = std::make_shared<Label>(40 + i % 60);
            label->setTranslatesAutoresizingMaskIntoConstraints(false);
            row->addSubview(label);
            auto gap = previous ? row->topAnchor().constraintEqualToAnchor(previous->bottomAnchor(), 4)
                                : row->topAnchor().constraintEqualToAnchor(root->topAnchor(), 33.25);
            gaps.push_back(gap);
            LayoutConstraint::activateConstraints({
                gap,
                row->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 1),
                row->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -1),
                row->heightAnchor().constraintGreaterThanOrEqualToConstant(37.5),
                label->centerXAnchor().constraintEqualToAnchor(row->centerXAnchor()),
                label->firstBaselineAnchor().constraintEqualToAnchor(row->topAnchor(), 20),
                label->leadingAnchor().constraintGreaterThanOrEqualToAnchor(row->leadingAnchor(), 8),
                row->bottomAnchor().constraintGreaterThanOrEqualToAnchor(label->bottomAnchor(), 4),
            });
            previous = row;
        }
    }
};

void reportBudget(benchmark::State& state)
{
    // Seconds per pass (shown with an SI prefix, "ms") and the share of a 60 Hz frame one pass takes.
    state.counters["pass_time"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames_per_pass"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetMs / 1000,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

// The first pass of a new screen: every constraint goes into a fresh solver.
static void BM_LayoutFirstPass200Views(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Tree tree;
        state.ResumeTiming();
        tree.root->layoutIfNeeded();
        benchmark::DoNotOptimize(tree.root->subviews().back()->frame());
        state.PauseTiming();
        tree = Tree();   // tear down outside the timing
        state.ResumeTiming();
    }
    reportBudget(state);
}
BENCHMARK(BM_LayoutFirstPass200Views)->Unit(benchmark::kMillisecond);

// A later frame: one held constant changes (a panel moves) and the tree is laid out again.
static void BM_LayoutConstantChange200Views(benchmark::State& state)
{
    Tree tree;
    tree.root->layoutIfNeeded();
    double constant = 33.25;
    for (auto _ : state) {
        constant = constant == 33.25 ? 15.25 : 33.25;
        tree.gaps.front()->setConstant(constant);
        tree.root->layoutIfNeeded();
        benchmark::DoNotOptimize(tree.root->subviews().back()->frame());
    }
    reportBudget(state);
}
BENCHMARK(BM_LayoutConstantChange200Views)->Unit(benchmark::kMillisecond);

// A frame where nothing changed: the pass only walks the tree.
static void BM_LayoutUnchanged200Views(benchmark::State& state)
{
    Tree tree;
    tree.root->layoutIfNeeded();
    for (auto _ : state) {
        tree.root->layoutIfNeeded();
        benchmark::DoNotOptimize(tree.root->subviews().back()->frame());
    }
    reportBudget(state);
}
BENCHMARK(BM_LayoutUnchanged200Views)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

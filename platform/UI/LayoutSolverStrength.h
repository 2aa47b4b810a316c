// platform/UI/LayoutSolverStrength.h
#pragma once
#include <algorithm>

namespace ui {

// How much a constraint matters. Required constraints must hold; the others are preferences ranked by
// priority level: any amount of satisfying a higher level beats any amount at a lower one (the solver keeps
// one objective per level and compares them in order). Within one level, errors add up scaled by weight.
struct LayoutSolverStrength {
    static constexpr double kRequired = 1000;
    static constexpr double kStrong = 750;
    static constexpr double kMedium = 500;
    static constexpr double kWeak = 250;

    double priority = kRequired;
    double weight = 1;

    constexpr LayoutSolverStrength() = default;
    constexpr explicit LayoutSolverStrength(double p, double w = 1) : priority(std::clamp(p, 1.0, kRequired)), weight(w) {}

    static constexpr LayoutSolverStrength required() { return LayoutSolverStrength(kRequired); }
    static constexpr LayoutSolverStrength strong() { return LayoutSolverStrength(kStrong); }
    static constexpr LayoutSolverStrength medium() { return LayoutSolverStrength(kMedium); }
    static constexpr LayoutSolverStrength weak() { return LayoutSolverStrength(kWeak); }

    constexpr bool isRequired() const { return priority >= kRequired; }
    constexpr bool operator==(const LayoutSolverStrength&) const = default;
};

}

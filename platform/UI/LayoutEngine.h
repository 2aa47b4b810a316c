// platform/UI/LayoutEngine.h
#pragma once
#include <UI/Geometry.h>
#include <UI/LayoutSolver.h>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ui {

class LayoutConstraint;
class LayoutGuide;
class View;
struct LayoutEngineItem;

// Solves the active constraints of one view tree and sets the frames of the views they place. One engine lives
// with each root view that has constraints and keeps its solver between passes, so a pass that only moves a
// constant or a pinned frame costs a few pivots.
//
// A pass: updateConstraints where needed (children first); collect the tree's active constraints and the views
// and guides they name, with their superviews up to the root; pin the root to its bounds and every view that
// translates its autoresizing mask into constraints to its current frame; add each placed view's intrinsic
// content size as hugging (at most) and compression resistance (at least) preferences; bring the solver up to
// date with what changed; write the frames back (parents first). A required constraint that conflicts with the
// ones already held is logged and dropped, and the pass goes on without it.
class LayoutEngine {
public:
    LayoutEngine();
    ~LayoutEngine();

    // The constraint pass of the tree whose root is `root` (installed as the views' layout hook).
    static void constraintPass(View& root);

    LayoutSolver& solver() { return m_solver; }
    size_t heldConstraintCount() const { return m_held.size(); }

private:
    struct Pass;
    void run(View& root, const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    bool solveOnce(View& root, Pass& pass);
    void require(const std::shared_ptr<LayoutSolverConstraint>& constraint, Pass& pass,
                 const std::function<std::string()>& what);
    void place(const std::shared_ptr<LayoutConstraint>& constraint, Pass& pass);
    void pinItem(LayoutEngineItem& item, LayoutEngineItem* parent, const Rect& frame, Pass& pass);
    void addIntrinsicSize(View& view, Pass& pass);
    void applyFrames(View& root, Pass& pass);

    LayoutSolver m_solver;
    std::unordered_map<const LayoutSolverConstraint*, std::shared_ptr<LayoutSolverConstraint>> m_held;
    // Engine-made constraints that conflicted, with the constant they had then: retried when it changes.
    std::unordered_map<const LayoutSolverConstraint*, double> m_brokenOwn;
};

}

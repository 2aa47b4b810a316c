// platform/UI/LayoutEngineItem.h
#pragma once
#include <UI/LayoutSolverConstraint.h>
#include <UI/LayoutSolverVariable.h>
#include <memory>

namespace ui {

// What the constraint engine keeps for one view or layout guide: its unknowns, in the engine space of the tree
// (positions measured from the root view's top-left, ignoring scroll offsets), and the constraints the engine
// makes for it (pins to its current frame, intrinsic size preferences, the content box of a scrolling view).
struct LayoutEngineItem {
    LayoutSolverVariable left{"left"};
    LayoutSolverVariable top{"top"};
    LayoutSolverVariable width{"width"};
    LayoutSolverVariable height{"height"};
    // Size of the scrolled content, for views whose subviews' edge constraints describe their content.
    LayoutSolverVariable contentWidth{"contentWidth"};
    LayoutSolverVariable contentHeight{"contentHeight"};

    std::shared_ptr<LayoutSolverConstraint> pins[4];               // left, top, width, height
    std::shared_ptr<LayoutSolverConstraint> huggingWidth, compressionWidth, huggingHeight, compressionHeight;
};

}

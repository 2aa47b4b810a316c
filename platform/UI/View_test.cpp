/*
 * Tests view trees for hit testing, sibling order, window callbacks, layout passes, autoresizing
 * and frame geometry. Each test builds its own tree, and only the window callback test needs a
 * window. Where order matters, Probe views write their names and the calls they hear into one log,
 * so the sequence across parent and child can be compared as a whole. The other tests compare
 * numbers or view pointers.
 */
#include <UI/View.h>
#include <UI/Window.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ui;

namespace {
// Records the membership and layout calls it hears.
class Probe : public View {
public:
    // The log is borrowed, so it must outlive the probe; tests declare it first.
    explicit Probe(std::string name, std::vector<std::string>* log, const Rect& frame = {})
        : View(frame), m_name(std::move(name)), m_log(log)
    {
    }
    // A null window means the view is leaving, so one callback serves both directions.
    void willMoveToWindow(Window* w) override { m_log->push_back(m_name + (w ? " will enter" : " will leave")); }
    // This callback gets no argument and reads the window from the view itself, so the pointer
    // must already be updated when it runs.
    void didMoveToWindow() override { m_log->push_back(m_name + (windowPointer() ? " entered" : " left")); }
    void layoutSubviews() override { m_log->push_back(m_name + " layout"); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};
}

TEST(HitTesting, LeftAndTopEdgesAreInsideRightAndBottomAreNot)
{
    auto root = std::make_shared<View>(Rect{0, 0, 200, 200});
    auto box = std::make_shared<View>(Rect{10, 20, 30, 40});
    root->addSubview(box);
    struct Case {
        Point point;   // root coordinates
        bool inBox;
    };
    // The box covers x from 10 up to but not including 40 (10 + 30), and y from 20 up to but not
    // including 60 (20 + 40). With half-open ranges, two boxes side by side never both claim the
    // edge they share.
    const Case cases[] = {
        {{10, 20}, true},      // top-left corner
        {{10, 59.99}, true},   // left edge, just above the bottom
        {{39.99, 20}, true},   // top edge, just left of the right
        {{40, 30}, false},     // right edge
        {{20, 60}, false},     // bottom edge
        {{9.99, 30}, false},
        {{20, 19.99}, false},
    };
    for (const auto& c : cases) {
        // Root point (40, 30) becomes (30, 10) in the box; its x equals the width of 30, so it is
        // outside.
        EXPECT_EQ(box->pointInside(box->convertPointFromView(c.point, root.get())), c.inBox)
            << c.point.description();
        // All the points lie within the 200 by 200 root, so a miss on the box falls back to the
        // root and not to null.
        EXPECT_EQ(root->hitTest(c.point), c.inBox ? box.get() : root.get()) << c.point.description();
    }
}

TEST(HitTesting, FrontMostVisibleInteractiveViewWinsInsideScrolledAndMovedParents)
{
    auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto parent = std::make_shared<View>(Rect{10, 10, 80, 80});
    // Only the bounds origin moves; the size is kept, so the parent's frame stays put and a
    // subview at y 30 appears at its top edge.
    parent->setBounds({0, 30, 80, 80});   // scrolled by 30
    auto back = std::make_shared<View>(Rect{0, 30, 40, 40});
    auto front = std::make_shared<View>(Rect{20, 50, 40, 40});
    root->addSubview(parent);
    parent->addSubview(back);
    parent->addSubview(front);
    EXPECT_EQ(root->hitTest({15, 15}), back.get());     // parent (0, 30) + 5
    // Root (35, 35) is (25, 25) from the parent's corner, and the scroll makes it (25, 55). That
    // lies in both back (y 30 to 70) and front (y 50 to 90).
    EXPECT_EQ(root->hitTest({35, 35}), front.get());    // overlap: the later subview is on top
    front->setHidden(true);
    EXPECT_EQ(root->hitTest({35, 35}), back.get());
    // A view with interaction off is passed over like a hidden one, and the hit goes to the parent
    // under it.
    back->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({35, 35}), parent.get());
    EXPECT_EQ(root->hitTest({150, 5}), nullptr);
}

TEST(ViewTree, SubviewsAndLayersKeepOneOrder)
{
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    root->addSubview(a);
    root->addSubview(b);
    // The order runs a, b; then c, a, b after this insert; a, b, c once c is brought to the front;
    // and b, c, a after a is added again.
    root->insertSubviewBelow(c, a);
    root->bringSubviewToFront(c);
    root->addSubview(a);   // re-adding moves it to the front
    std::vector<View*> expected = {b.get(), c.get(), a.get()};
    // Stops the test on a wrong count, since the loop below indexes three entries in both lists.
    ASSERT_EQ(root->subviews().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(root->subviews()[i].get(), expected[i]) << i;
        EXPECT_EQ(root->layer()->sublayers()[i], expected[i]->layer()) << i;
    }
    a->setTag(7);
    EXPECT_EQ(root->viewWithTag(7), a);
    EXPECT_EQ(root->viewWithTag(8), nullptr);
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(root->subviews().size(), 2u);
    // Either call would close a loop in the tree, so both must leave the root without a superview.
    root->addSubview(root);   // a view cannot hold itself
    c->addSubview(root);      // nor its ancestor
    EXPECT_EQ(root->superview(), nullptr);
}

TEST(ViewTree, WindowMembershipCallbacksReachTheWholeSubtree)
{
    std::vector<std::string> log;
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    auto outer = std::make_shared<Probe>("outer", &log);
    auto inner = std::make_shared<Probe>("inner", &log);
    outer->addSubview(inner);
    EXPECT_TRUE(log.empty());   // no window yet
    window->addSubview(outer);
    // The "will" calls go through the whole subtree before the first "did" call, parent before
    // child in each pass. The window changes in between: "entered" is logged only if the view
    // already has one.
    EXPECT_EQ(log, (std::vector<std::string>{"outer will enter", "inner will enter", "outer entered", "inner entered"}));
    EXPECT_EQ(inner->windowPointer(), window.get());
    log.clear();
    outer->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"outer will leave", "inner will leave", "outer left", "inner left"}));
}

TEST(ViewLayout, PassesRunParentsFirstAndOnlyWhereNeeded)
{
    std::vector<std::string> log;
    auto outer = std::make_shared<Probe>("outer", &log, Rect{0, 0, 100, 100});
    auto inner = std::make_shared<Probe>("inner", &log, Rect{0, 0, 50, 50});
    outer->addSubview(inner);
    // New views start out needing layout, so the first pass reaches both without any request.
    outer->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"outer layout", "inner layout"}));
    log.clear();
    outer->layoutIfNeeded();
    EXPECT_TRUE(log.empty());
    // Only the child is marked, yet the pass starts at the parent: it has to go down through a
    // parent that needs no layout itself.
    inner->setNeedsLayout();
    outer->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"inner layout"}));
    log.clear();
    inner->setFrame({0, 0, 60, 50});   // a new size asks for layout
    outer->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"inner layout"}));
}

TEST(ViewLayout, AutoresizingMasksShareTheSizeChange)
{
    struct Case {
        uint32_t mask;
        Rect after;
    };
    // The parent grows by 50 in width and 100 in height. Flexible sizes take it all: 20 + 50 = 70
    // and 20 + 100 = 120. Flexible left and top margins move the origin to 10 + 50 = 60 and 10 +
    // 100 = 110. Two flexible margins share the growth in proportion to their old sizes, 10 on the
    // left and 20 on the right, so the left one gains 50 / 3.
    const Case cases[] = {
        {Autoresizing::None, {10, 10, 20, 20}},
        {Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight, {10, 10, 70, 120}},
        {Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleTopMargin, {60, 110, 20, 20}},
        {Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin, {10 + 50.0 / 3, 10, 20, 20}},
    };
    for (const auto& c : cases) {
        auto parent = std::make_shared<View>(Rect{0, 0, 50, 50});
        auto child = std::make_shared<View>(Rect{10, 10, 20, 20});
        child->setAutoresizingMask(c.mask);
        // The child must be in the tree before the parent is resized, because the mask acts on the
        // change of size.
        parent->addSubview(child);
        parent->setFrame({0, 0, 100, 150});
        Rect f = child->frame();
        for (auto [got, want] : {std::pair{f.x(), c.after.x()}, {f.y(), c.after.y()}, {f.width(), c.after.width()},
                                 {f.height(), c.after.height()}})
            EXPECT_NEAR(got, want, 1e-9) << c.mask;
    }
}

TEST(ViewGeometry, FrameBoundsCenterAndTransformStayConsistent)
{
    auto v = std::make_shared<View>(Rect{10, 20, 40, 60});
    // The centre is the origin plus half the size: 10 + 20 and 20 + 30.
    EXPECT_EQ(v->center(), (Point{30, 50}));
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 40, 60}));
    v->setCenter({100, 100});
    EXPECT_EQ(v->frame(), (Rect{80, 70, 40, 60}));
    // Scaling keeps the centre at (100, 100) and doubles 40 by 60 to 80 by 120, so the frame's
    // origin becomes (100 - 40, 100 - 60). The bounds stay in the view's own unscaled units.
    v->setTransform(AffineTransform::scale(2, 2));
    EXPECT_EQ(v->frame(), (Rect{60, 40, 80, 120}));   // about the centre
    EXPECT_EQ(v->bounds().size, (Size{40, 60}));
}

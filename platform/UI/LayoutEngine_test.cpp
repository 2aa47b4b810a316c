// platform/UI/LayoutEngine_test.cpp
#include <Core/Log.h>
#include <UI/LayoutConstraint.h>
#include <UI/LayoutEngine.h>
#include <UI/LayoutGuide.h>
#include <UI/View.h>
#include <gtest/gtest.h>

using namespace ui;

namespace {
// A view with a fixed intrinsic size and text baselines, like a one-line label.
class SizedView : public View {
public:
    SizedView(Size size, double firstBaseline = 0, double lastBaseline = 0)
        : m_size(size), m_first(firstBaseline), m_last(lastBaseline)
    {
    }
    // This size feeds the engine's hugging and compression resistance preferences, so a test can
    // leave out a width or height constraint and still get a definite frame.
    Size intrinsicContentSize() const override { return m_size; }
    double firstBaselineOffsetFromTop() const override { return m_first; }
    // Measured upwards from the bottom edge, unlike the first baseline: a height of 18 with an
    // offset of 3.5 puts the last baseline 14.5 below the top.
    double lastBaselineOffsetFromBottom() const override { return m_last; }
    void setSize(Size size)
    {
        m_size = size;
        invalidateIntrinsicContentSize();
    }

private:
    Size m_size;
    double m_first, m_last;
};

// A view that scrolls: its subviews' edge constraints describe its content.
class ContentView : public View {
public:
    using View::View;
    // With this on, edge and centre anchors of the view refer to its content box, while its width
    // anchor still means the width of its frame.
    bool layoutUsesContentBox() const override { return true; }
    // Keeps what the engine reports, so that a test can compare the solved content size with the
    // view's own frame.
    void setLayoutContentSize(const Size& size) override { contentSize = size; }
    // A negative size can't come out of the layouts tested here, so -1 shows that the engine never
    // reported one.
    Size contentSize{-1, -1};
};

// The root keeps translating its mask and sits at the origin, so engine space and root coordinates
// coincide. The expected numbers below rest on the default 200 by 300, whose centre is (100, 150).
std::shared_ptr<View> makeRoot(double width = 200, double height = 300)
{
    return std::make_shared<View>(Rect{0, 0, width, height});
}

template <typename V = View, typename... Args>
std::shared_ptr<V> addConstrained(const std::shared_ptr<View>& parent, Args&&... args)
{
    auto view = std::make_shared<V>(std::forward<Args>(args)...);
    // Without this the engine would pin the view to the frame it was created with, and those pins
    // would conflict with the constraints the test activates.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(view);
    return view;
}

void activate(std::initializer_list<std::shared_ptr<LayoutConstraint>> constraints)
{
    LayoutConstraint::activateConstraints(constraints);
}

// Compares in the superview's coordinates, which is what frame() holds, not in the root's. The
// tolerance absorbs rounding in the solver, and separate checks show which of the four values is
// off.
void expectFrame(const View& view, Rect expected, const std::string& what = {})
{
    Rect f = view.frame();
    EXPECT_NEAR(f.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(f.y(), expected.y(), 1e-6) << what;
    EXPECT_NEAR(f.width(), expected.width(), 1e-6) << what;
    EXPECT_NEAR(f.height(), expected.height(), 1e-6) << what;
}
}

TEST(LayoutEngine, PinnedEdgesAndCentring)
{
    auto root = makeRoot();
    auto pinned = addConstrained(root);
    auto centred = addConstrained(root);
    // Pinned gets its width from its two edges: 200 - 10 - 10 = 180. Centred is 0.5 * 50 + 15 = 40
    // high, so its origin is 100 - 50 = 50 across and 150 - 20 = 130 down.
    activate({
        pinned->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 10),
        pinned->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -10),
        pinned->topAnchor().constraintEqualToAnchor(root->topAnchor(), 20),
        pinned->heightAnchor().constraintEqualToConstant(50),
        centred->widthAnchor().constraintEqualToConstant(100),
        centred->heightAnchor().constraintEqualToAnchor(pinned->heightAnchor(), 0.5, 15),
        centred->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        centred->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor()),
    });
    root->layoutIfNeeded();
    expectFrame(*pinned, {10, 20, 180, 50}, "pinned");
    expectFrame(*centred, {50, 130, 100, 40}, "centred");

    // The root's size is given; a new size re-solves at the next pass.
    root->setFrame({0, 0, 300, 100});
    // Only the root's bounds differ now. Pinned widens to 300 - 20 = 280, and centred keeps its
    // size but moves to 150 - 50 = 100 and 50 - 20 = 30.
    root->layoutIfNeeded();
    expectFrame(*pinned, {10, 20, 280, 50}, "pinned after resize");
    expectFrame(*centred, {100, 30, 100, 40}, "centred after resize");
}

TEST(LayoutEngine, FramesAreInTheSuperviewsCoordinatesAcrossLevels)
{
    auto root = makeRoot();
    // A frame-placed container (its autoresizing mask turns into constraints) holding a constrained child that
    // is tied to the root, and a grandchild tied to that child.
    auto container = std::make_shared<View>(Rect{30, 40, 120, 200});
    root->addSubview(container);
    auto child = addConstrained(container);
    auto grandchild = addConstrained(child);
    // The anchors mix three coordinate systems on purpose. In the root, the child runs from x 50
    // to the container's right edge at 150 and from y 45 to 240, which gives a size of 100 by 195.
    // Subtracting the container's origin (30, 40) gives its frame origin (20, 5).
    activate({
        child->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 50),          // 20 inside the container
        child->topAnchor().constraintEqualToAnchor(container->topAnchor(), 5),
        child->rightAnchor().constraintEqualToAnchor(container->rightAnchor()),
        child->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor(), -60),     // 240 in the root
        grandchild->centerXAnchor().constraintEqualToAnchor(child->centerXAnchor()),
        grandchild->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor()),   // 150 in the root
        grandchild->widthAnchor().constraintEqualToConstant(20),
        grandchild->heightAnchor().constraintEqualToConstant(10),
    });
    root->layoutIfNeeded();
    expectFrame(*container, {30, 40, 120, 200}, "container keeps its frame");
    expectFrame(*child, {20, 5, 100, 195}, "child");
    expectFrame(*grandchild, {40, 100, 20, 10}, "grandchild");   // centre x 50 in the child; y 150-40-5-5
}

TEST(LayoutEngine, IntrinsicSizeWithHuggingAndCompressionResistance)
{
    // Each case sets the label's 60-point intrinsic width against other demands. The highest
    // priority wins, and required constraints beat both intrinsic preferences.
    struct Case {
        const char* name;
        float hugging, compression;
        float maxWidthPriority;   // width <= 40 at this priority (0: none)
        bool stretch;             // trailing pinned to the root (required): hugging must give
        double width;
    };
    // With required edges the width is 200 - 10 - 10 = 180, since hugging at 250 has to yield. A
    // limit of 40 wins only when its priority is above the compression resistance: 800 beats 750,
    // but 500 loses to 750 and 800 loses to 900.
    const Case cases[] = {
        {"free: hugs its content", 250, 750, 0, false, 60},
        {"stretched by required edges", 250, 750, 0, true, 180},
        {"a weaker limit loses to compression resistance", 250, 750, 500, false, 60},
        {"a stronger limit compresses it", 250, 750, 800, false, 40},
        {"compression resistance raised above the limit", 250, 900, 800, false, 60},
    };
    for (const auto& c : cases) {
        // A fresh tree for each case keeps constraints and solver state of one case from
        // influencing the next.
        auto root = makeRoot();
        auto label = addConstrained<SizedView>(root, Size{60, 20});
        // Only the horizontal priorities vary. The vertical axis keeps its defaults, so the height
        // stays at the intrinsic 20 in every case.
        label->setContentHuggingPriority(c.hugging, LayoutAxis::Horizontal);
        label->setContentCompressionResistancePriority(c.compression, LayoutAxis::Horizontal);
        activate({label->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 10),
                  label->topAnchor().constraintEqualToAnchor(root->topAnchor())});
        if (c.stretch)
            activate({label->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -10)});
        if (c.maxWidthPriority > 0) {
            auto limit = label->widthAnchor().constraintLessThanOrEqualToConstant(40);
            limit->setPriority(c.maxWidthPriority);
            // The limit is activated separately because a case with priority 0 must have no such
            // constraint at all, not merely a weak one.
            activate({limit});
        }
        root->layoutIfNeeded();
        expectFrame(*label, {10, 0, c.width, 20}, c.name);
    }
}

TEST(LayoutEngine, HigherHuggingKeepsItsSizeWhenTwoViewsShareARow)
{
    struct Case { float leftHugging, rightHugging; double leftWidth; };
    // The row is 200 wide but the contents need only 50 + 30 = 80, so one view must take the spare
    // 120. A single point of priority decides: at 251 against 250 the left view stays at 50; the
    // other way round the right one stays at 30 and the left one grows to 170.
    const Case cases[] = {{251, 250, 50}, {250, 251, 170}};
    for (const auto& c : cases) {
        auto root = makeRoot();
        auto left = addConstrained<SizedView>(root, Size{50, 20});
        auto right = addConstrained<SizedView>(root, Size{30, 20});
        left->setContentHuggingPriority(c.leftHugging, LayoutAxis::Horizontal);
        right->setContentHuggingPriority(c.rightHugging, LayoutAxis::Horizontal);
        activate({left->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
                  right->leadingAnchor().constraintEqualToAnchor(left->trailingAnchor()),
                  right->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor())});
        root->layoutIfNeeded();
        EXPECT_NEAR(left->frame().width(), c.leftWidth, 1e-6) << c.leftHugging << "/" << c.rightHugging;
        // Both cases must fill the row, so this holds whichever view stretches.
        EXPECT_NEAR(right->frame().maxX(), 200, 1e-6);
        // No constraint names a height or a bottom edge, so 20 can only come from the intrinsic
        // size.
        EXPECT_NEAR(left->frame().height(), 20, 1e-6);   // vertical intrinsic size too
    }
}

TEST(LayoutEngine, PriorityConflictAndAnUnsatisfiableRequiredConstraint)
{
    auto root = makeRoot();
    auto box = addConstrained(root);
    // Two widths that can't both hold are no error as long as they are not required: the solver
    // meets the one at 750 and leaves the one at 250 unmet, without dropping either.
    auto strong = box->widthAnchor().constraintEqualToConstant(100);
    strong->setPriority(750);
    auto weak = box->widthAnchor().constraintEqualToConstant(200);
    weak->setPriority(250);
    activate({strong, weak, box->heightAnchor().constraintEqualToConstant(10),
              box->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
              box->topAnchor().constraintEqualToAnchor(root->topAnchor())});
    root->layoutIfNeeded();
    EXPECT_NEAR(box->frame().width(), 100, 1e-6);

    // Two required heights: the later one is logged and dropped, everything else still holds.
    core::LogCapture log;
    // No priority is set, so this is required like the height of 10 already held. 10 and 30 can't
    // both be met, and the engine keeps what it held first.
    auto conflicting = box->heightAnchor().constraintEqualToConstant(30);
    activate({conflicting});
    root->layoutIfNeeded();
    EXPECT_TRUE(log.contains("Unable to satisfy constraints")) << "no log of the conflict";
    // The height is still 10 and the width still 100, so the failed addition left the rest of the
    // solution intact.
    expectFrame(*box, {0, 0, 100, 10});

    // Dropping the weak preference and raising the strong one's constant still works after the conflict.
    weak->setActive(false);
    // The solver is kept between passes, so this edits a constraint it already holds, just after
    // it has turned one down. A solver left half changed by the conflict would show here.
    strong->setConstant(120);
    root->layoutIfNeeded();
    expectFrame(*box, {0, 0, 120, 10});
    EXPECT_TRUE(conflicting->isActive());   // dropped by the engine, not deactivated
}

TEST(LayoutEngine, HeldConstantsAndActivationChangeTheNextPass)
{
    auto root = makeRoot();
    auto top = addConstrained(root);
    auto below = addConstrained(root);
    // Below's top is top's bottom edge plus the gap, so the first pass gives 10 + 40 + 33.25 =
    // 83.25.
    auto gap = below->topAnchor().constraintEqualToAnchor(top->bottomAnchor(), 33.25);
    activate({top->topAnchor().constraintEqualToAnchor(root->topAnchor(), 10),
              top->heightAnchor().constraintEqualToConstant(40), gap,
              below->heightAnchor().constraintEqualToConstant(0)});
    // The steps build on each other: each changes the same tree and the same engine, so their
    // order matters.
    struct Step { std::function<void()> change; double belowTop; };
    // Created but not yet active, so it has no effect until the fourth step. It is required, as
    // gap is, and the two must not be active together: they ask for different tops.
    auto replacement = below->topAnchor().constraintEqualToAnchor(root->topAnchor(), 7);
    // The constants give 50 + 51.25 = 101.25 and 50 - 5 = 45. The replacement ignores the gap and
    // puts the view at 7. In the last step gap returns with the -5 it had when deactivated, hence
    // 45 again and not 83.25.
    const Step steps[] = {
        {[] {}, 83.25},
        {[&] { gap->setConstant(51.25); }, 101.25},
        {[&] { gap->setConstant(-5); }, 45},
        {[&] { gap->setActive(false); replacement->setActive(true); }, 7},
        {[&] { replacement->setActive(false); gap->setActive(true); }, 45},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        // The first step changes nothing, so its pass checks the initial solve; the later ones
        // check updates of a solver that already holds a solution.
        steps[i].change();
        root->layoutIfNeeded();
        EXPECT_NEAR(below->frame().y(), steps[i].belowTop, 1e-6) << "step " << i;
    }
}

TEST(LayoutEngine, BaselineAnchorsFollowTheText)
{
    auto root = makeRoot();
    auto label = addConstrained<SizedView>(root, Size{80, 18}, 14.5, 3.5);
    auto plain = addConstrained(root);
    auto under = addConstrained(root);
    // The label has no size constraints, so its 80 by 18 is intrinsic. Under has no height of its
    // own either: its top is at 24.5, and sharing a baseline with plain, which has no text, puts
    // its bottom at plain's bottom, 41 + 20 = 61.
    activate({
        label->topAnchor().constraintEqualToAnchor(root->topAnchor(), 10),
        label->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
        plain->topAnchor().constraintEqualToAnchor(label->firstBaselineAnchor(), 16.5),   // 10 + 14.5 + 16.5
        plain->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
        plain->heightAnchor().constraintEqualToConstant(20),
        plain->widthAnchor().constraintEqualToConstant(20),
        under->topAnchor().constraintEqualToAnchor(label->lastBaselineAnchor()),          // 10 + 18 - 3.5
        under->firstBaselineAnchor().constraintEqualToAnchor(plain->firstBaselineAnchor()),   // no text: bottoms
        under->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
        under->widthAnchor().constraintEqualToConstant(5),
    });
    root->layoutIfNeeded();
    EXPECT_NEAR(plain->frame().y(), 41, 1e-6);
    EXPECT_NEAR(under->frame().y(), 24.5, 1e-6);
    EXPECT_NEAR(under->frame().maxY(), 61, 1e-6);
}

TEST(LayoutEngine, GuidesTakePartLikeViews)
{
    auto root = makeRoot();
    // A pinned guide standing for a 20-point bar at the top, and a free guide spacing two views equally.
    auto bar = LayoutGuide::createPinned([](const View& owner) { return Rect{0, 0, owner.bounds().width(), 20}; });
    // Made without a frame function, so the guide's position comes wholly from the constraints
    // below, as with a view.
    auto spacer = LayoutGuide::create();
    // A pinned guide has no frame until it has an owning view, because its function takes that
    // view as its argument.
    root->addLayoutGuide(bar);
    root->addLayoutGuide(spacer);
    auto a = addConstrained(root);
    auto b = addConstrained(root);
    // The bar ends at 20, so both views start at 20 + 4 = 24. Across, a covers 20 to 60, the
    // spacer 60 to 120, and b therefore starts at 120 although no constraint relates it directly
    // to a's position.
    activate({
        a->topAnchor().constraintEqualToAnchor(bar->bottomAnchor(), 4),
        b->topAnchor().constraintEqualToAnchor(a->topAnchor()),
        a->widthAnchor().constraintEqualToConstant(40), b->widthAnchor().constraintEqualToAnchor(a->widthAnchor()),
        a->heightAnchor().constraintEqualToConstant(10), b->heightAnchor().constraintEqualToConstant(10),
        a->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 20),
        spacer->leftAnchor().constraintEqualToAnchor(a->rightAnchor()),
        spacer->rightAnchor().constraintEqualToAnchor(b->leftAnchor()),
        spacer->widthAnchor().constraintEqualToConstant(60),
        spacer->topAnchor().constraintEqualToAnchor(a->topAnchor()),
        spacer->heightAnchor().constraintEqualToConstant(1),
    });
    root->layoutIfNeeded();
    expectFrame(*a, {20, 24, 40, 10});
    expectFrame(*b, {120, 24, 40, 10});
    Rect s = spacer->layoutFrame();
    EXPECT_NEAR(s.x(), 60, 1e-6);
    EXPECT_NEAR(s.width(), 60, 1e-6);
    // This frame comes straight from the function and not from the solver, so it can be compared
    // exactly.
    EXPECT_EQ(bar->layoutFrame(), (Rect{0, 0, 200, 20}));
}

TEST(LayoutEngine, ScrollingViewContentIsSizedByItsSubviews)
{
    auto root = makeRoot(136, 170);
    auto scroller = std::make_shared<ContentView>(Rect{0, 0, 136, 170});
    // The scroller still translates its mask, so its frame is pinned at 136 by 170. The subviews
    // need more height than that, which would conflict if its edges meant the frame.
    root->addSubview(scroller);
    auto first = addConstrained(scroller);
    auto last = addConstrained(scroller);
    // The vertical chain adds up to the content height: 33.25 + 200 + 4 + 40 + 1 = 278.25. Last
    // starts at 33.25 + 200 + 4 = 237.25, and being 136 - 2 = 134 wide it is centred at x 1.
    activate({
        first->topAnchor().constraintEqualToAnchor(scroller->topAnchor(), 33.25),
        first->leadingAnchor().constraintEqualToAnchor(scroller->leadingAnchor()),
        first->trailingAnchor().constraintEqualToAnchor(scroller->trailingAnchor()),
        first->widthAnchor().constraintEqualToAnchor(scroller->widthAnchor()),   // the frame's width
        first->heightAnchor().constraintEqualToConstant(200),
        last->topAnchor().constraintEqualToAnchor(first->bottomAnchor(), 4),
        last->widthAnchor().constraintEqualToAnchor(scroller->widthAnchor(), 1, -2),
        last->centerXAnchor().constraintEqualToAnchor(scroller->centerXAnchor()),
        last->heightAnchor().constraintEqualToConstant(40),
        scroller->bottomAnchor().constraintEqualToAnchor(last->bottomAnchor(), 1),
    });
    root->layoutIfNeeded();
    // Exact comparison is possible because these quarter-point values have exact binary
    // representations. The width of 136 follows from first filling the content from edge to edge
    // at the frame's width.
    EXPECT_EQ(scroller->contentSize, (Size{136, 278.25}));
    expectFrame(*last, {1, 237.25, 134, 40});
    expectFrame(*scroller, {0, 0, 136, 170}, "the scrolling view keeps its frame");
}

TEST(LayoutEngine, AutoresizedViewsArePinnedToTheirNewFrames)
{
    auto root = makeRoot();
    auto panel = addConstrained(root);
    auto widthConstraint = panel->widthAnchor().constraintEqualToConstant(100);
    activate({panel->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
              panel->topAnchor().constraintEqualToAnchor(root->topAnchor()), widthConstraint,
              panel->heightAnchor().constraintEqualToConstant(50)});
    // Gives the panel its width of 100 before the strip joins, so the strip's 80 points are
    // measured against a settled superview, with 10 points free on either side.
    root->layoutIfNeeded();
    // A frame-placed strip that follows the panel's width, and a badge constrained to the strip's right edge.
    auto strip = std::make_shared<View>(Rect{10, 0, 80, 10});
    strip->setAutoresizingMask(Autoresizing::FlexibleWidth);
    panel->addSubview(strip);
    auto badge = addConstrained(root);
    activate({badge->rightAnchor().constraintEqualToAnchor(strip->rightAnchor()),
              badge->topAnchor().constraintEqualToAnchor(strip->bottomAnchor()),
              badge->widthAnchor().constraintEqualToConstant(8), badge->heightAnchor().constraintEqualToConstant(8)});
    // The strip's right edge is at 10 + 80 = 90 in the panel, which lies at the root's origin, so
    // the badge starts at 90 - 8 = 82.
    root->layoutIfNeeded();
    expectFrame(*badge, {82, 10, 8, 8}, "before");
    widthConstraint->setConstant(150);
    // The panel grows by 50 and autoresizing passes that on to the strip, now 130 wide. Its pins
    // must then take the new frame and the badge be solved against them: 140 - 8 = 132. Solving
    // only with the frames from before the pass would leave the badge at 82.
    root->layoutIfNeeded();
    expectFrame(*strip, {10, 0, 130, 10}, "strip autoresized");
    expectFrame(*badge, {132, 10, 8, 8}, "badge follows the autoresized strip in the same pass");
}

TEST(LayoutEngine, ConstraintsThatCannotApplyAreRefused)
{
    core::LogCapture log;
    auto root = makeRoot();
    auto a = addConstrained(root);
    auto stranger = std::make_shared<View>();
    // Different axes, a position against a constant, items in different trees.
    auto mixed = a->leftAnchor().constraintEqualToAnchor(root->topAnchor());
    auto position = a->leftAnchor().constraintEqualToConstant(3);
    auto apart = a->widthAnchor().constraintEqualToAnchor(stranger->widthAnchor());
    // A refused activation leaves the constraint inactive and the program running, so the caller
    // can tell only from isActive() and the log.
    for (const auto& c : {mixed, position, apart}) {
        c->setActive(true);
        EXPECT_FALSE(c->isActive()) << c->description();
    }
    EXPECT_FALSE(mixed->isValid());
    EXPECT_FALSE(position->isValid());
    // Relating two widths is well formed in itself. What fails is activation, since stranger was
    // never added to the tree.
    EXPECT_TRUE(apart->isValid());
    EXPECT_TRUE(log.contains("no common ancestor"));

    // A constraint whose item leaves the tree stops taking part; the engine lets go of it.
    auto child = addConstrained(a);
    activate({a->widthAnchor().constraintEqualToConstant(10), child->widthAnchor().constraintEqualToConstant(4)});
    // The child sits inside a, yet the constraint also names the root, so it is installed on the
    // root, the closest view that contains both items. Half of 300 gives the height of 150.
    auto onRoot = child->heightAnchor().constraintEqualToAnchor(root->heightAnchor(), 0.5, 0);
    onRoot->setActive(true);
    EXPECT_EQ(onRoot->installedOn(), root.get());
    root->layoutIfNeeded();
    EXPECT_NEAR(child->frame().height(), 150, 1e-6);
    // Read before the removal, as the comparison needs the count from while the child still took
    // part.
    size_t held = root->layoutEngine()->heldConstraintCount();
    child->removeFromSuperview();
    root->layoutIfNeeded();
    // Checks for a drop and not an exact number, because the count also covers constraints the
    // engine makes itself.
    EXPECT_LT(root->layoutEngine()->heldConstraintCount(), held);
}

TEST(LayoutEngine, AViewThatStopsTranslatingItsMaskLetsGoOfItsFrame)
{
    core::LogCapture log;
    auto root = makeRoot();
    auto container = std::make_shared<View>(Rect{10, 10, 50, 50});
    root->addSubview(container);
    auto child = addConstrained(container);
    activate({child->widthAnchor().constraintEqualToConstant(5), child->heightAnchor().constraintEqualToConstant(5)});
    root->layoutIfNeeded();   // the container takes part, pinned to its frame
    // From here the container's place must come from constraints. The pins for its old frame (10,
    // 10, 50, 50) have to leave the solver before the new ones enter, or a required left of 10
    // would meet a required left of 30.
    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    activate({container->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 30),
              container->topAnchor().constraintEqualToAnchor(root->topAnchor(), 20),
              container->widthAnchor().constraintEqualToConstant(100),
              container->heightAnchor().constraintEqualToConstant(80)});
    root->layoutIfNeeded();
    expectFrame(*container, {30, 20, 100, 80});
    // The frame alone might not reveal a leftover pin, so the log is checked as well; it has been
    // captured since before the first pass.
    EXPECT_FALSE(log.contains("Unable to satisfy")) << "the old frame pins conflicted with the new constraints";
}

TEST(LayoutEngine, ASubtreeLaidOutAloneThenJoinedAndLeftAgain)
{
    auto panel = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto box = addConstrained(panel);
    auto top = box->topAnchor().constraintEqualToAnchor(panel->topAnchor(), 10);
    activate({top, box->leftAnchor().constraintEqualToAnchor(panel->leftAnchor()),
              box->widthAnchor().constraintEqualToConstant(10), box->heightAnchor().constraintEqualToConstant(10)});
    // The panel is its own root here, so the engine that lives with it solves box and holds top
    // with the constant 10.
    panel->layoutIfNeeded();   // laid out as a tree of its own
    EXPECT_NEAR(box->frame().y(), 10, 1e-9);

    auto root = makeRoot();
    root->addSubview(panel);
    // Changed while the panel belongs to another tree: the root's engine solves it with 30, and
    // the panel's own engine takes no part in that pass.
    top->setConstant(30);
    root->layoutIfNeeded();
    EXPECT_NEAR(box->frame().y(), 30, 1e-9);

    panel->removeFromSuperview();
    top->setConstant(50);
    panel->layoutIfNeeded();   // alone again: the constant it has now, not what its old engine held
    EXPECT_NEAR(box->frame().y(), 50, 1e-9);
    // Goes back to the value last used in the joined tree. An engine that judged changes by a
    // record left from that pass could take 30 for unchanged and leave the box at 50.
    top->setConstant(30);
    panel->layoutIfNeeded();
    EXPECT_NEAR(box->frame().y(), 30, 1e-9);
}

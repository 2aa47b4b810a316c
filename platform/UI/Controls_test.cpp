/*
 * Exercises buttons, controls, scroll views and table views by direct calls rather than delivered
 * touches. Tests with several situations keep them in tables: the rows of the tint test build on
 * one another, while the touch and paging tests make fresh objects for each row. Small helper
 * classes and lambdas log the callbacks, and the logs are then compared with the expected calls.
 * The table test lays out before it looks up cells.
 */
#include <UI/Button.h>
#include <UI/GraphicsContext.h>
#include <UI/ScrollView.h>
#include <UI/TableView.h>
#include <UI/Window.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

using namespace ui;

TEST(ButtonStates, TitlesFallBackToTheNormalState)
{
    auto button = Button::create(ButtonType::System);
    button->setTitle("CLOSE", ControlState::Normal);
    button->setTitle("...", ControlState::Highlighted);
    EXPECT_EQ(button->currentTitle(), "CLOSE");
    // The label must have been updated by setTitle() and the state change themselves, as nothing
    // here lays the button out.
    EXPECT_EQ(button->titleLabel()->text(), "CLOSE");
    button->setHighlighted(true);
    EXPECT_EQ(button->titleLabel()->text(), "...");
    button->setHighlighted(false);
    // Highlighting is off by now, so the state is Disabled (2) alone, while titles exist for 0 and
    // 1.
    button->setEnabled(false);
    EXPECT_EQ(button->currentTitle(), "CLOSE");   // no disabled title: the normal one
    button->setTitle(std::nullopt, ControlState::Normal);
    EXPECT_EQ(button->currentTitle(), std::nullopt);
}

// Walks one view tree through a list of changes and checks the views after each: the system
// button's title and the template image follow the nearest tint up the tree, while the custom
// button and the one with its own title colour keep theirs.
TEST(ButtonTint, TitlesAndTemplateImagesFollowTheTintOfTheTreeTheyAreIn)
{
    const Color red{252 / 255.0, 61 / 255.0, 57 / 255.0, 1};
    const Color blue = Color::systemBlueColor();
    const Color white = Color::whiteColor();
    const Color yellow = Color::yellowColor();
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    window->setTintColor(red);
    auto panel = std::make_shared<View>(Rect{0, 0, 80, 80});
    auto system = Button::create(ButtonType::System);
    auto custom = Button::create(ButtonType::Custom);
    auto fixed = Button::create(ButtonType::System);
    fixed->setTitleColor(yellow, ControlState::Normal);
    // A single white pixel used as a template: the tint should replace its colour, so pixelAt(0,
    // 0) tells which tint the image view used.
    auto dot = GraphicsContext::createBitmap({1, 1}, 1);
    dot->setFillColor(white);
    dot->fillRect({0, 0, 1, 1});
    auto image = std::make_shared<ImageView>(dot->makeImage()->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate));
    for (const auto& v : std::vector<std::shared_ptr<View>>{system, custom, fixed, image})
        panel->addSubview(v);

    struct Step {
        const char* what;
        std::function<void()> act;
        Color systemTitle, imageColour;   // the custom button stays white, the fixed one yellow throughout
    };
    // The steps share the views and run in order, each starting from what the last one left, so
    // moving or dropping one can change what later ones should expect. The window turns red again
    // under the panel's orange, which is why clearing the panel's tint gives red.
    const Step steps[] = {
        {"made outside any window", [] {}, blue, blue},
        {"their superview joins the window", [&] { window->addSubview(panel); }, red, red},
        {"the window's tint changes", [&] { window->setTintColor(Color::greenColor()); }, Color::greenColor(),
         Color::greenColor()},
        {"the superview gets its own", [&] { panel->setTintColor(Color::orangeColor()); }, Color::orangeColor(),
         Color::orangeColor()},
        {"an ancestor's change under the superview's own", [&] { window->setTintColor(red); }, Color::orangeColor(),
         Color::orangeColor()},
        {"the superview's own is cleared", [&] { panel->setTintColor(std::nullopt); }, red, red},
        {"highlighted: the tint dimmed", [&] { system->setHighlighted(true); }, red.withAlpha(0.5), red},
        {"the tint changes while highlighted", [&] { window->setTintColor(Color::greenColor()); },
         Color::greenColor().withAlpha(0.5), Color::greenColor()},
        {"unhighlighted", [&] { system->setHighlighted(false); }, Color::greenColor(), Color::greenColor()},
        {"the button leaves the tree", [&] { system->removeFromSuperview(); }, blue, Color::greenColor()},
        {"its own tint, then into the window", [&] {
             // The window is green here, so orange shows that the button's own tint wins over the
             // one it would inherit. The image is still in the panel and stays green.
             system->setTintColor(Color::orangeColor());
             window->addSubview(system);
         },
         Color::orangeColor(), Color::greenColor()},
        {"the image view moves into a button of its own tint", [&] { system->addSubview(image); },
         Color::orangeColor(), Color::orangeColor()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(system->titleLabel()->textColor(), step.systemTitle);
        EXPECT_EQ(custom->titleLabel()->textColor(), white);
        EXPECT_EQ(fixed->titleLabel()->textColor(), yellow);
        auto shown = image->layer()->contents();
        ASSERT_TRUE(shown);
        Pixel p = shown->pixelAt(0, 0);
        // One unit of tolerance allows for rounding to bytes: orange's green is 0.5 * 255 = 127.5.
        EXPECT_NEAR(p.r, step.imageColour.red * 255, 1);
        EXPECT_NEAR(p.g, step.imageColour.green * 255, 1);
        EXPECT_NEAR(p.b, step.imageColour.blue * 255, 1);
    }
}

TEST(ControlEvents, LiftingInsideOrOutsideSendsTheMatchingEvent)
{
    struct Case {
        std::vector<Point> path;   // begin, moves..., end (control coordinates)
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {{{5, 5}, {6, 6}}, {"down", "up inside"}},
        {{{5, 5}, {50, 5}, {50, 5}}, {"down", "exit", "up outside"}},
        {{{5, 5}, {50, 5}, {6, 6}, {6, 6}}, {"down", "exit", "enter", "up inside"}},
    };
    for (const auto& c : cases) {
        auto control = std::make_shared<Control>(Rect{0, 0, 20, 20});
        std::vector<std::string> heard;
        control->addAction([&](Control&) { heard.push_back("down"); }, ControlEvent::TouchDown);
        control->addAction([&](Control&) { heard.push_back("up inside"); }, ControlEvent::TouchUpInside);
        control->addAction([&](Control&) { heard.push_back("up outside"); }, ControlEvent::TouchUpOutside);
        control->addAction([&](Control&) { heard.push_back("exit"); }, ControlEvent::TouchDragExit);
        control->addAction([&](Control&) { heard.push_back("enter"); }, ControlEvent::TouchDragEnter);
        control->beginTrackingAt(c.path.front());
        EXPECT_TRUE(control->isHighlighted());
        // The first point begins and the last ends, so a two-point path makes no moves. In the
        // second case the lone move from x = 5 to 50 leaves the 20-wide control, giving "exit"
        // before "up outside".
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            control->continueTrackingAt(c.path[i]);
        control->endTrackingAt(c.path.back());
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_EQ(heard, c.events);
    }
}

TEST(ControlEvents, DisabledControlsAndGoneTargetsSendNothing)
{
    auto control = std::make_shared<Control>(Rect{0, 0, 20, 20});
    int calls = 0;
    // The int's value is unused; its shared pointer is what decides how long the action lives.
    auto target = std::make_shared<int>(0);
    control->addTarget(target, [&](Control&) { ++calls; }, ControlEvent::TouchUpInside);
    control->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(calls, 1);
    // The control holds the target weakly, so this destroys it; the next send skips the action and
    // drops its entry.
    target.reset();
    control->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(calls, 1);
    // With no target this action would run on a touch-up-inside, so a count still at 1 shows that
    // the touch below sent none.
    control->addAction([&](Control&) { ++calls; }, ControlEvent::TouchUpInside);
    control->setEnabled(false);
    EXPECT_FALSE(control->beginTrackingAt({5, 5}));
    // beginTrackingAt() refused, so tracking is off and this returns before sending.
    control->endTrackingAt({5, 5});
    EXPECT_EQ(calls, 1);
}

namespace {
// Records delegate calls in order as text; the end of deceleration also notes the resting offset,
// cut to a whole number.
class ScrollLog : public ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("begin drag"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        calls.push_back(decelerate ? "end drag, decelerating" : "end drag");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("will decelerate"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override
    {
        calls.push_back("did end decelerating at " + std::to_string(int(s.contentOffset().y)));
    }
};
}

TEST(ScrollViewMotion, PagingRestsOnWholePagesAndReportsTheEnd)
{
    struct Case {
        double drag;       // finger movement (negative: up, scrolls down)
        double velocity;   // finger velocity
        int restsAt;
    };
    // Offsets move against the finger, and a page is 100 high. A drag of -30 stops at 30, nearer
    // page 0; -60 stops at 60, nearer 100. With a velocity of -200 the drag of -30 goes on to 100,
    // and -250 ends at the last page, 300 - 100 = 200.
    const Case cases[] = {
        {-30, 0, 0},       // a short drag falls back
        {-60, 0, 100},     // past half a page
        {-30, -200, 100},  // a fling up goes on to the next page
        {-250, 0, 200},    // clamped to the last page (content 300, page 100)
    };
    for (const auto& c : cases) {
        auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 100, 100});
        auto log = std::make_shared<ScrollLog>();
        scroll->setDelegate(log);
        scroll->setContentSize({100, 300});
        scroll->setPagingEnabled(true);
        scroll->beginDragging();
        scroll->dragTo({0, c.drag});
        scroll->endDragging({0, c.velocity});
        // Checked straight after endDragging(), so the offset must already be the final one and
        // the end already reported.
        EXPECT_EQ(scroll->contentOffset().y, c.restsAt) << c.drag << " " << c.velocity;
        ASSERT_FALSE(log->calls.empty());
        EXPECT_EQ(log->calls.front(), "begin drag");
        EXPECT_EQ(log->calls.back(), "did end decelerating at " + std::to_string(c.restsAt));
    }
}

TEST(ScrollViewMotion, CrownScrollsAlongItsAxisWithinTheContent)
{
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 100, 100});
    scroll->setContentSize({100, 250});
    scroll->crownScroll(40);
    EXPECT_EQ(scroll->contentOffset().y, 0);   // no crown axis set
    scroll->setCrownInputScrollDirection(CrownScrollDirection::Vertical);
    scroll->crownScroll(40);
    EXPECT_EQ(scroll->contentOffset().y, 40);
    // 40 + 500 is held to 250 - 100 = 150, the furthest offset at which the content still fills
    // the view.
    scroll->crownScroll(500);
    EXPECT_EQ(scroll->contentOffset().y, 150);
    scroll->crownScroll(-1000);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // Attached this late so that the log holds just the last turn and stop, which report
    // deceleration but no drag.
    auto log = std::make_shared<ScrollLog>();
    scroll->setDelegate(log);
    scroll->crownScroll(10);
    scroll->crownDidStop();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"will decelerate", "did end decelerating at 10"}));
}

namespace {
// Data source and delegate in one object, so a test changes the rows and reads back the selection
// in the same place.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> items;
    int made = 0;
    std::vector<int64_t> selected;
    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t) override { return int64_t(items.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("Cell", path);
        // Set on every request, because a reused cell may still carry the text of the row it
        // showed before.
        cell->textLabel()->setText(items[size_t(path.row)]);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) override { selected.push_back(path.row); }
};
}

TEST(TableViewRows, OnlyVisibleRowsHaveCellsAndScrolledAwayCellsAreReused)
{
    auto rows = std::make_shared<Rows>();
    for (int i = 0; i < 20; ++i)
        rows->items.push_back("row " + std::to_string(i));
    auto table = std::make_shared<TableView>(Rect{0, 0, 100, 100});
    table->setRowHeight(25);
    table->registerCell("Cell", [&](const std::string& id) {
        ++rows->made;
        return std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, id);
    });
    table->setDataSource(rows);
    table->setTableDelegate(rows);
    table->layoutIfNeeded();
    // 20 rows of 25 make 500, and a height of 100 shows rows 0 to 3; row 4 starts at 100, just
    // past the edge, and has no cell.
    EXPECT_EQ(table->contentSize().height, 500);
    EXPECT_EQ(table->visibleCells().size(), 4u);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->textLabel()->text(), "row 3");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), nullptr);
    // 200 / 25 = 8, so rows 8 to 11 are on show and none of the first four remain, which frees all
    // four cells for reuse.
    table->setContentOffset({0, 200});
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 8})->textLabel()->text(), "row 8");
    EXPECT_EQ(rows->made, 4);   // the four cells of the first screen were reused
    // Taps are in content coordinates: 212 / 25 falls in row 8, and 240 / 25 below falls in row 9.
    table->tapAtPoint({50, 212});
    EXPECT_EQ(rows->selected, (std::vector<int64_t>{8}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 8})->isSelected());
    table->setAllowsSelection(false);
    table->tapAtPoint({50, 240});
    // The tap on row 9 adds nothing, and by now row 8 is no longer the selected row.
    EXPECT_EQ(rows->selected.size(), 1u);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    rows->items.resize(2);
    // Two rows of 25 give 50, although the table was scrolled to 200 before the reload.
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->contentSize().height, 50);
}

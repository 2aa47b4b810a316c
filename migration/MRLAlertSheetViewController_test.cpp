/*
 * Checks the alert sheet from outside, in a real window with a virtual clock, for both device
 * variants. The fixture swaps the shared device, screen and application, so a test first picks a
 * variant, then shows the sheet, and teardown puts the shared state back. The tests read frames,
 * selection and layout flags after a forced layout, and drive the slides by advancing the clock. A
 * recorder writes delegate calls into the same list as the row handlers, which makes their order
 * comparable.
 */
#include <Core/VirtualClock.h>
#include <Hardware/DeviceIdentity.h>
#include <UI/Application.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <Zestor/ZUICBlurViewFactory.h>
#include <Zestor/ZUICActionSheetCell.h>
#include <Zestor/ZUICHyphenatedLabel.h>
#include <gtest/gtest.h>
#include <migration/MRLAlertSheetViewController.h>

namespace {

// A watch of one variant with the sheet as its window's root.
class SheetTest : public ::testing::Test {
protected:
    // Animations advance only when a test moves this clock, so nothing waits in real time. Being
    // declared before the window, it also outlives it.
    core::VirtualTime time;
    std::shared_ptr<ui::Window> window;

    void TearDown() override
    {
        // The window goes first, while the application and screen it was made with are still in
        // place.
        window.reset();
        ui::Application::resetShared();
        ui::Screen::setMainScreen(nullptr);
        hw::DeviceIdentity::setShared(nullptr);
        MRLAlertSheetViewController::resetSpecForTesting();
        ZUICBlurViewFactory::resetSharedFactory();
    }
    // Call before building a sheet: the screen size has to match the variant, and the spec is
    // reset because it would otherwise stay with the table of an earlier case.
    void useVariant(int64_t variant)
    {
        hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(variant));
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(
            variant == 0 ? ui::Screen::kCompactSize : ui::Screen::kRegularSize, 2.0));
        MRLAlertSheetViewController::resetSpecForTesting();
    }
    // Lays the window out before returning, so that callers can read final frames at once. The
    // window member owns the sheet's window until it is reset.
    std::shared_ptr<MRLAlertSheetViewController> show(size_t actions, std::string title, std::string message)
    {
        MRLAlertSheetViewController::Actions items;
        for (size_t i = 0; i < actions; ++i)
            items.push_back(ZUICActionSheetItem::actionWithTitle("Action " + std::to_string(i), 0, [] {}));
        auto sheet = MRLAlertSheetViewController::alertSheetControllerWithActions(items, title, message);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->setRootViewController(sheet);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return sheet;
    }
    // Asks the sheet directly, as the table would, for its single section.
    static double headerHeight(MRLAlertSheetViewController& sheet)
    {
        return sheet.tableViewHeightForHeaderInSection(*sheet.tableView(), 0);
    }
};

// Records the delegate calls and the handlers in one list, to check their order.
class Recorder : public MRLAlertSheetViewControllerDelegate {
public:
    // Not owned; it must be set before the first tap and point to a list that outlives the taps.
    std::vector<std::string>* log;
    // Both answers must be true here, because the base class says false and the sheet's calls are
    // optional.
    bool respondsToWillTapAction() const override { return true; }
    bool respondsToDidTapAction() const override { return true; }
    void actionSheetControllerWillTapActionAtIndexPath(MRLAlertSheetViewController&, const ui::IndexPath& p) override
    {
        log->push_back("will " + std::to_string(p.row));
    }
    void actionSheetControllerDidTapActionAtIndexPath(MRLAlertSheetViewController&, const ui::IndexPath& p) override
    {
        log->push_back("did " + std::to_string(p.row));
    }
};

}

// Covers the two outcomes of the header height: the space left above the rows, or the labels' own
// height when the content is taller than the screen.
TEST_F(SheetTest, HeaderHeightByVariantAndContent)
{
    struct Case {
        int64_t variant;
        size_t actions;
        bool tallLabels;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 2, false}, {1, 3, false}, {0, 2, true}, {1, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("variant " + std::to_string(c.variant) + ", " + std::to_string(c.actions) + " actions" +
                     (c.tallLabels ? ", tall labels" : ""));
        useVariant(c.variant);
        // 120 times five characters gives a 600-character message, enough to outgrow either
        // screen.
        auto words = [&] {
            std::string s;
            for (int i = 0; i < 120; ++i)
                s += "word ";
            return s;
        };
        auto sheet = show(c.actions, "Reset Watch?", c.tallLabels ? words() : "Short message.");
        const auto& spec = MRLAlertSheetViewController::spec();
        // Exact comparison works because 15 and 16 have exact float values.
        EXPECT_EQ(spec[17], c.variant == 0 ? 15.0f : 16.0f);
        EXPECT_EQ(sheet->titleLabel()->font()->pointSize(), spec[17]);
        const double H = ui::Screen::mainScreen()->bounds().height();
        // Rebuilds the row height independently of the sheet, from the body text's leading and a
        // base that differs by variant.
        double leading = _ZUICLeadingCalculation(ui::TextStyle::Body, 0, c.variant == 0 ? 75.0 : 80.0);
        double rows = static_cast<double>(c.actions) * (leading + 4.0);
        double labels = sheet->titleLabel()->frame().height() + sheet->messageLabel()->frame().height() + 2 * spec[15];
        EXPECT_EQ(sheet->tableViewNumberOfRowsInSection(*sheet->tableView(), 0), static_cast<int64_t>(c.actions));
        if (c.tallLabels) {
            // Proves that the long text really overflows; otherwise the next check would not be
            // testing the overflow case.
            EXPECT_GT(labels + rows, H);
            EXPECT_DOUBLE_EQ(headerHeight(*sheet), labels);
            EXPECT_TRUE(sheet->tableView()->bounces());
        } else {
            EXPECT_DOUBLE_EQ(headerHeight(*sheet), H - rows);   // the rows sit at the bottom of the screen
            if (c.actions == 0) {
                // With no rows nothing is subtracted, so the header fills the whole screen.
                EXPECT_DOUBLE_EQ(headerHeight(*sheet), H);
            }
        }
        // Labels centred: the title at the top of the container, the message under it.
        EXPECT_EQ(sheet->messageLabel()->frame().y(), sheet->titleLabel()->frame().height());
        // Releases this case's window before the next one replaces the device and screen.
        window.reset();
    }
}

// Taps one item that lets go of its selection and one that keeps it, then rebuilds the cells to
// see that their state comes from the items.
TEST_F(SheetTest, TapRunsHandlerThenDeselectsThenTellsTheDelegate)
{
    useVariant(1);
    std::vector<std::string> log;
    // The second argument picks the look: 2 gives blended content and 1 a destructive row, as the
    // cell checks at the end confirm.
    auto keep = ZUICActionSheetItem::actionWithTitle("Keep", 2, [&] { log.push_back("keep handler"); });
    keep->setShouldRemainSelected(true);
    auto go = ZUICActionSheetItem::actionWithTitle("Go", 1, [&] { log.push_back("go handler"); });
    auto sheet = MRLAlertSheetViewController::alertSheetControllerWithActions({keep, go}, "T", "M");
    auto recorder = std::make_shared<Recorder>();
    recorder->log = &log;
    // The sheet holds its delegate weakly, so the local pointer is what keeps the recorder alive
    // through the taps.
    sheet->setDelegate(recorder);
    window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(sheet);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();

    // Taps the middle of the row's rectangle, so the touch goes through the table's own selection
    // path instead of calling the sheet's methods.
    auto tap = [&](int64_t row) {
        ui::Rect r = sheet->tableView()->rectForRowAtIndexPath({0, row});
        sheet->tableView()->tapAtPoint({r.x() + r.width() / 2, r.y() + r.height() / 2});
    };
    tap(1);
    EXPECT_EQ(log, (std::vector<std::string>{"will 1", "go handler", "did 1"}));
    EXPECT_FALSE(go->isSelected());
    EXPECT_EQ(sheet->tableView()->indexPathForSelectedRow(), std::nullopt);
    // The sheet still remembers the row although the table no longer has a selection.
    EXPECT_EQ(sheet->lastSelectedIndexPath(), (ui::IndexPath{0, 1}));
    log.clear();
    tap(0);
    EXPECT_EQ(log, (std::vector<std::string>{"will 0", "keep handler", "did 0"}));
    EXPECT_TRUE(keep->isSelected());
    EXPECT_EQ(sheet->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(window->rootViewController(), sheet) << "a tap does not dismiss the sheet";

    // Cells are drawn from their items: blended, destructive, selected again when rebuilt.
    sheet->tableView()->reloadData();
    // Reloading discards the old cells; the layout builds the new ones that are fetched next.
    window->layoutIfNeeded();
    auto keepCell = std::dynamic_pointer_cast<ZUICActionSheetCell>(sheet->tableView()->cellForRowAtIndexPath({0, 0}));
    auto goCell = std::dynamic_pointer_cast<ZUICActionSheetCell>(sheet->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(keepCell && goCell);
    EXPECT_TRUE(keepCell->blendsContent());
    EXPECT_FALSE(keepCell->isDestructive());
    EXPECT_TRUE(keepCell->isSelected());
    EXPECT_TRUE(goCell->isDestructive());
    EXPECT_FALSE(goCell->blendsContent());
}

TEST_F(SheetTest, SlidesRunTheirCompletionOnceWhenTheyEnd)
{
    useVariant(0);
    auto sheet = show(2, "T", "M");
    const double H = ui::Screen::mainScreen()->bounds().height();
    int presented = 0, dismissed = 0;
    sheet->animatePresentationWithCompletion([&] { ++presented; });
    auto layer = sheet->contentView()->layer();
    ASSERT_NE(layer->animationForKey(MRLAlertSheetViewController::kSlideInKey), nullptr);
    // The view is already at its final centre while the animation is still on the layer.
    EXPECT_EQ(sheet->contentView()->center().y, H / 2);
    EXPECT_EQ(sheet->slideInAnimation()->mass(), 2.0);
    EXPECT_EQ(sheet->slideInAnimation()->stiffness(), 300.0);
    // Half a second is short of the 0.91 second slide; the second half passes its end.
    time.advance(0.5);
    EXPECT_EQ(presented, 0);
    time.advance(0.5);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(layer->animationForKey(MRLAlertSheetViewController::kSlideInKey), nullptr);
    EXPECT_FALSE(sheet->presentationCompletionHandler());
    time.advance(2);
    EXPECT_EQ(presented, 1);

    // Presenting again without a completion ends without calling anything.
    sheet->animatePresentationWithCompletion({});
    // Calling an empty std::function throws, so this also shows that the sheet checks before it
    // calls.
    time.advance(1);
    EXPECT_EQ(presented, 1);

    // Held here because the sheet drops its own pointer when the dismissal ends, and the view is
    // examined afterwards.
    auto background = sheet->backgroundView();
    sheet->animateDismissalWithCompletion([&] { ++dismissed; });
    // With a height of 200 the centre is at 300, so a view as tall as the screen starts right at
    // its lower edge.
    EXPECT_EQ(sheet->contentView()->center().y, H + H / 2);
    time.advance(1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(sheet->backgroundView(), nullptr);
    EXPECT_EQ(background->superview(), nullptr);
    EXPECT_EQ(sheet->animationDurationForPresentation(), static_cast<double>(0.91f));
}

TEST_F(SheetTest, EqualTextsDoNotAskForLayoutAndTheSpecIsChosenOnce)
{
    useVariant(0);
    auto sheet = show(1, "Title", "Message");
    window->layoutIfNeeded();
    // The following checks mean something only if no layout is pending beforehand.
    ASSERT_FALSE(sheet->view()->needsLayout());
    sheet->setTitle("Title");
    sheet->setMessage(std::string("Message"));
    EXPECT_FALSE(sheet->view()->needsLayout());
    sheet->setAttributedMessage(ui::AttributedString("Styled"));
    EXPECT_TRUE(sheet->view()->needsLayout());
    window->layoutIfNeeded();
    // A separate object with equal content, so the comparison can't rest on identity.
    sheet->setAttributedMessage(ui::AttributedString("Styled"));
    EXPECT_FALSE(sheet->view()->needsLayout());
    EXPECT_EQ(sheet->messageLabel()->text(), "Styled");

    // A change of text size reloads the sheet.
    ui::Application::shared()->setPreferredContentSizeCategory("XXL");
    EXPECT_TRUE(sheet->view()->needsLayout());

    // The table stays the compact one though the device changes.
    hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(1));
    // Running the setup again without a reset must leave the first choice in place.
    MRLAlertSheetViewController::_setupSpec();
    EXPECT_EQ(MRLAlertSheetViewController::spec()[17], 15.0f);
}

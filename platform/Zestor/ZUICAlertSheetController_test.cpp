/*
 * Drives alert sheets end to end: a window's root screen presents a sheet, the tests tap or select
 * its actions, and they check what the handlers, the delegate and the presenting screen see
 * afterwards. Taps go in as touches on the window instead of calling the button. The device
 * identity, main screen and application are process-wide, so the fixture sets them up and clears
 * them around each test. The last test draws the sheet at both screen sizes and checks positions
 * and pixel colours.
 */
#include <Hardware/DeviceIdentity.h>
#include <UI/Application.h>
#include <UI/Image.h>
#include <UI/Screen.h>
#include <UI/TouchInjector.h>
#include <UI/Window.h>
#include <Zestor/ZUICAlertSheetController.h>
#include <Zestor/ZUICViewController.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A watch of one size variant with one window whose root screen presents the sheets.
class SheetTest : public ::testing::Test {
protected:
    // Also called in the middle of a test to change the screen size. The identity and the main
    // screen are set before the window, because the window is created on the main screen of that
    // moment. Variant 0 gets the compact size and any other value the regular one, both at scale
    // 2.
    void useVariant(int64_t variant)
    {
        hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(variant));
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(
            variant == 0 ? ui::Screen::kCompactSize : ui::Screen::kRegularSize, 2.0));
        window = ui::Window::createOnMainScreen();
        window->setBackgroundColor(ui::Color::blackColor());
        root = std::make_shared<ZUICViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void SetUp() override { useVariant(1); }
    // Drops the fixture's window and screen before the shared objects they were built on. It can
    // run more than once in a test, since the rendering test calls it between sizes and the
    // framework calls it again at the end.
    void TearDown() override
    {
        window.reset();
        root.reset();
        ui::Application::resetShared();
        ui::Screen::setMainScreen(nullptr);
        hw::DeviceIdentity::setShared(nullptr);
    }

    std::shared_ptr<ZUICAlertSheetController> present(ZUICActionSheetController::Items actions,
                                                      std::optional<std::string> title,
                                                      std::optional<std::string> message)
    {
        auto sheet = ZUICAlertSheetController::alertSheetControllerWithActions(std::move(actions), std::move(title),
                                                                               std::move(message), 0);
        root->presentViewController(sheet, true);
        window->layoutIfNeeded();
        return sheet;
    }

    // Taps the centre of a view the way the wearer would.
    void tap(const std::shared_ptr<ui::View>& view)
    {
        // The touch point comes from the view's current frame, so pending layout is finished
        // first. For a view at (10, 100) sized 140 by 40 the touch goes to (80, 120).
        window->layoutIfNeeded();
        ui::Rect r = view->convertRectToView(view->bounds(), nullptr);
        ui::TouchInjector touches(window);
        touches.down({r.x() + r.width() / 2, r.y() + r.height() / 2});
        touches.up();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ZUICViewController> root;
};

struct Recorder : ZUICActionSheetControllerDelegate {
    // One entry per dismissal; an entry without a path means that no action was chosen.
    std::vector<std::optional<ui::IndexPath>> dismissed;
    // Optional and not owned: shared with the action handlers so that a test can see their order
    // relative to the delegate call.
    std::vector<std::string>* log = nullptr;
    void actionSheetControllerDidDismissWithActionAtIndexPath(ZUICActionSheetController&,
                                                              std::optional<ui::IndexPath> path) override
    {
        dismissed.push_back(path);
        if (log)
            log->push_back("delegate");
    }
};

}

TEST_F(SheetTest, EachActionRunsItsHandlerThenTheSheetGoesAndTheDelegateHearsWhich)
{
    struct Case {
        const char* tapped;
        int64_t row;
    };
    // Both rounds use the same root screen, so the second also shows that a new sheet can be
    // presented after the first has gone.
    for (auto c : {Case{"RETRY", 0}, Case{"CONTINUE", 1}}) {
        std::vector<std::string> log;
        auto retry = ZUICActionSheetItem::actionWithTitle("RETRY", 0, [&] {
            log.push_back("RETRY");
        });
        auto cont = ZUICActionSheetItem::actionWithTitle("CONTINUE", 0, [&] { log.push_back("CONTINUE"); });
        auto sheet = present({retry, cont}, std::nullopt, "NO_INPUT_DETECTED");
        auto delegate = std::make_shared<Recorder>();
        delegate->log = &log;
        sheet->setDelegate(delegate);
        EXPECT_EQ(root->presentedViewController(), sheet);

        auto buttons = sheet->actionButtons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->currentTitle(), "RETRY");
        tap(buttons[c.row]);

        EXPECT_EQ(log, (std::vector<std::string>{c.tapped, "delegate"})) << c.tapped;
        EXPECT_FALSE(root->presentedViewController()) << c.tapped;
        ASSERT_EQ(delegate->dismissed.size(), 1u);
        EXPECT_EQ(delegate->dismissed[0], (ui::IndexPath{0, c.row}));
    }
}

// The handler holds the sheet variable by reference, since the sheet does not exist yet when its
// action is made; it is filled in before the action is selected.
TEST_F(SheetTest, HandlerThatDismissesTheSheetItselfFinishesAfterItIsGone)
{
    // The close sheet: its action dismisses the sheet and, once it is gone, asks the app to exit.
    std::shared_ptr<ZUICAlertSheetController> sheet;
    bool exited = false;
    auto close = ZUICActionSheetItem::actionWithTitle("CLOSE", 0, [&] {
        // The flag turns true only if the completion runs and the root screen has already let go
        // of the sheet by then.
        sheet->dismissViewController(true, [&] { exited = !root->presentedViewController(); });
    });
    sheet = present({close}, std::nullopt, "EXIT_DIAGNOSTICS_SESSION_BODY");
    auto delegate = std::make_shared<Recorder>();
    sheet->setDelegate(delegate);
    EXPECT_TRUE(sheet->selectActionWithTitle("CLOSE"));
    EXPECT_TRUE(exited);
    // The handler's own dismissal and the one that normally follows an action must add up to a
    // single report.
    EXPECT_EQ(delegate->dismissed.size(), 1u);
}

TEST_F(SheetTest, CancelButtonClosesTheSheetWithoutAnyAction)
{
    int actions = 0, cancels = 0;
    auto sheet = present({ZUICActionSheetItem::actionWithTitle("CLOSE", 0, [&] { ++actions; })}, std::nullopt,
                         "EXIT_DIAGNOSTICS_SESSION_BODY");
    auto delegate = std::make_shared<Recorder>();
    sheet->setDelegate(delegate);
    sheet->setCancelHandler([&] { ++cancels; });
    // Stops here if the button is hidden, since the tap below would then prove nothing.
    ASSERT_FALSE(sheet->sheetView()->cancelButton()->isHidden());
    tap(sheet->sheetView()->cancelButton());
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(root->presentedViewController());
    ASSERT_EQ(delegate->dismissed.size(), 1u);
    EXPECT_FALSE(delegate->dismissed[0].has_value());
}

TEST_F(SheetTest, DisabledAndNonDismissingActionsLeaveTheSheetUp)
{
    int runs = 0;
    auto off = ZUICActionSheetItem::actionWithTitle("OFF", 0, [&] { ++runs; });
    off->setEnabled(false);
    auto stay = ZUICActionSheetItem::actionWithTitle("STAY", 0, [&] { ++runs; });
    stay->setShouldDismiss(false);
    stay->setShouldRemainSelected(true);
    auto sheet = present({off, stay}, "Title", std::nullopt);
    // Three refusals that must run no handler: a disabled action, a row past the two that exist,
    // and a title that no action has.
    EXPECT_FALSE(sheet->selectActionAtIndexPath({0, 0}));
    EXPECT_FALSE(sheet->selectActionAtIndexPath({0, 7}));
    EXPECT_FALSE(sheet->selectActionWithTitle("MISSING"));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(sheet->selectActionAtIndexPath({0, 1}));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(stay->isSelected());
    EXPECT_EQ(root->presentedViewController(), sheet);
}

TEST_F(SheetTest, HandlerReceivesItsItemAndTheNoInputAlertKeepsItsSettings)
{
    std::shared_ptr<ZUICActionSheetItem> received;
    auto remove = ZUICActionSheetItem::actionWithTitle(
        "REMOVE", ZUICActionSheetItem::kStyleDestructive,
        [&](const std::shared_ptr<ZUICActionSheetItem>& item) { received = item; });
    auto sheet = present({remove}, "REMOVE_ITEM", std::nullopt);
    sheet->setUseNonWindowPresentation(true);
    EXPECT_TRUE(sheet->useNonWindowPresentation());
    EXPECT_EQ(sheet->style(), 0);
    EXPECT_EQ(sheet->title(), "REMOVE_ITEM");
    EXPECT_TRUE(sheet->actionButtons()[0]->isDestructive());
    sheet->selectActionAtIndexPath({0, 0});
    EXPECT_EQ(received, remove);
}

namespace {
// The environment variable picks the base folder, with the system's temporary folder as the
// fallback. An existing folder is accepted; one that cannot be created throws and fails the test.
std::string outputFolder()
{
    const char* base = std::getenv("ORRIN_TEST_OUTPUT");
    auto folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) / "zestor";
    std::filesystem::create_directories(folder);
    return folder.string();
}
}

TEST_F(SheetTest, AlertSheetWithTwoActionsRendersOnCompactAndRegularScreens)
{
    for (int64_t variant : {0, 1}) {
        // SetUp has already built the regular size, so that is taken down before the first round
        // too.
        TearDown();
        useVariant(variant);
        auto sheet = present({ZUICActionSheetItem::actionWithTitle("Retry", 0, [] {}),
                              ZUICActionSheetItem::actionWithTitle("Continue", 0, [] {})},
                             std::nullopt, "No input detected");
        auto image = window->snapshot();
        ASSERT_TRUE(image);
        const char* name = variant == 0 ? "alert-sheet-compact.png" : "alert-sheet-regular.png";
        EXPECT_TRUE(image->writePNG(outputFolder() + "/" + name));

        ui::Size screen = ui::Screen::mainScreen()->bounds().size;
        EXPECT_EQ(image->pixelWidth(), static_cast<int>(screen.width * 2));
        auto buttons = sheet->actionButtons();
        ASSERT_EQ(buttons.size(), 2u);
        ui::Rect first = buttons[0]->convertRectToView(buttons[0]->bounds(), nullptr);
        ui::Rect second = buttons[1]->convertRectToView(buttons[1]->bounds(), nullptr);
        EXPECT_GT(second.y(), first.y() + first.height() - 0.5) << "stacked, not overlapping";
        EXPECT_LE(second.y() + second.height(), screen.height) << "both fit on the first screenful";
        auto message = sheet->sheetView()->messageLabel()->frame();
        EXPECT_LT(message.y() + message.height(), first.y()) << "the message sits above the actions";

        // The platters are drawn grey, just inside their left end (clear of the title and the round corners).
        for (const auto& r : {first, second}) {
            // Points become pixels by doubling: a platter at x 4, y 100 and 40 high is sampled at
            // pixel (32, 240).
            ui::Pixel p = image->pixelAt(static_cast<int>((r.x() + 12) * 2), static_cast<int>((r.y() + r.height() / 2) * 2));
            EXPECT_NEAR(p.r, 51, 3) << name;
            EXPECT_NEAR(p.g, 51, 3) << name;
        }
        // Between the message and the first platter the sheet is black.
        ui::Pixel gap = image->pixelAt(static_cast<int>(screen.width), static_cast<int>((first.y() - 2) * 2));
        // The sample lies two points above the first platter, in the middle column: the image is
        // twice the screen width across, so the width in points is the middle pixel.
        EXPECT_EQ(gap.r, 0) << name;
    }
}

// Diagnostics/Shared/Views/CWContentUnavailableView_test.cpp
#include <Diagnostics/Shared/Views/CWContentUnavailableView.h>
#include <Diagnostics/Shared/Views/DisplayTool/CWContentUnavailableView.h>
#include <Diagnostics/Shared/Views/testing/CWScreenFixture.h>
#include <gtest/gtest.h>

namespace {

// A panel as the main screen holds it: in a window, laid out once so that its kept constraints exist.
template <typename Panel>
std::shared_ptr<Panel> laidOutPanel(CWScreenFixture& screen, std::shared_ptr<ui::Window>& window)
{
    // The frame is 8 points wider than the labels in both variants: 136 against 128, and 156
    // against 148. A test that reads the kept constraints must come through here or run a layout
    // itself.
    auto panel = Panel::create({0, 0, screen.compact() ? 136.0 : 156.0, 150}, std::nullopt);
    // The window goes out through the parameter so that it outlives this call and the caller can
    // run further layouts on it.
    window = screen.windowWith(panel);
    window->layoutIfNeeded();
    return panel;
}

}

// Goes through three states for each size variant: as created without a title, with a title, and
// with a button title. The constants are read straight after the setters with no layout between,
// so a setter has to write into the live constraints itself.
TEST(CWContentUnavailableView, ConstantsFollowTheSizeVariant)
{
    struct Case {
        bool compact;
        double titleTop, untitledSpacing, titledSpacing, labelWidth, buttonHeight;
    };
    for (const auto& c : {Case{true, 28.5, 2, 20, 128, 37.5}, Case{false, 35, 29, 48.5, 148, 40}}) {
        CWScreenFixture screen(c.compact);
        std::shared_ptr<ui::Window> window;
        auto panel = laidOutPanel<CWContentUnavailableView>(screen, window);
        // Asserted, not merely expected, because the lines below dereference the constraint and a
        // null one would crash the whole run.
        ASSERT_TRUE(panel->titleLabelToMessageLabelConstraint());
        EXPECT_EQ(panel->titleLabelToMessageLabelConstraint()->constant(), c.untitledSpacing);
        // With no button title yet the height is zero, and it goes to 37.5 or 40 once a title is
        // set below.
        EXPECT_EQ(panel->actionButtonHeightConstraint()->constant(), 0);
        EXPECT_DOUBLE_EQ(panel->titleLabel()->frame().y(), c.titleTop);
        EXPECT_DOUBLE_EQ(panel->titleLabel()->frame().width(), c.labelWidth);
        EXPECT_DOUBLE_EQ(panel->messageLabel()->frame().width(), c.labelWidth);
        panel->setTitle("Network Unavailable");
        EXPECT_EQ(panel->titleLabelToMessageLabelConstraint()->constant(), c.titledSpacing);
        panel->setButtonTitle(std::string("Done"));
        EXPECT_EQ(panel->actionButtonHeightConstraint()->constant(), c.buttonHeight);
        // The button sits 1 point above the end of the first screenful and spans the screen less 2 points.
        window->layoutIfNeeded();
        // Both checks use the screen's size and not the panel's: the button's bottom edge is tied
        // to the panel's top, so the panel's own height has no say in where the button lands.
        auto screenSize = ui::Screen::mainScreen()->bounds().size;
        EXPECT_DOUBLE_EQ(panel->actionButton()->frame().maxY(), screenSize.height - 1);
        EXPECT_DOUBLE_EQ(panel->actionButton()->frame().width(), screenSize.width - 2);
    }
}

// Pins down that a shrink is measured from the titled spacing of 20 and not from whatever the
// constant happens to be.
TEST(CWContentUnavailableView, TitleResetsTheSpacingAndShrinkingDoesNotCreep)
{
    CWScreenFixture screen(true);
    std::shared_ptr<ui::Window> window;
    auto panel = laidOutPanel<CWContentUnavailableView>(screen, window);
    auto spacing = [&] { return panel->titleLabelToMessageLabelConstraint()->constant(); };
    panel->setTitle("Diagnostics Error");
    panel->shrinkHeight(17);
    // 20 - 17 = 3.
    EXPECT_EQ(spacing(), 3);
    // Shown again while the identifier is still shown: the same place, not 17 points higher each time.
    panel->shrinkHeight(17);
    // Subtracting from the current constant would give 3 - 17 = -14 here.
    EXPECT_EQ(spacing(), 3);
    panel->setTitle("Diagnostics Error");
    EXPECT_EQ(spacing(), 3) << "the same title changes nothing";
    panel->setTitle("Network Unavailable");
    EXPECT_EQ(spacing(), 20) << "a new title sets the spacing back";
    // 20 - 1 = 19: after the reset the new amount stands alone and the earlier 17 plays no part.
    panel->shrinkHeight(1);
    EXPECT_EQ(spacing(), 19);
}

TEST(CWContentUnavailableView, TextsAndTheActionButton)
{
    CWScreenFixture screen(false);
    std::shared_ptr<ui::Window> window;
    auto panel = laidOutPanel<CWContentUnavailableView>(screen, window);
    EXPECT_TRUE(panel->actionButton()->isHidden());
    panel->setMessage("Connect your phone to a network.");
    EXPECT_EQ(panel->message(), "Connect your phone to a network.");
    EXPECT_TRUE(panel->messageLabel()->adjustsFontSizeToFitWidth());
    EXPECT_EQ(panel->messageLabel()->minimumScaleFactor(), 0.7);
    int taps = 0;
    // Calling an empty std::function throws, so this line fails the test unless the press checks
    // for an action first.
    panel->_actionButtonPressed();   // no action yet: nothing
    panel->setButtonAction([&] { ++taps; });
    // An empty optional still counts as setting a title: the button appears with empty text and
    // full height.
    panel->setButtonTitle(std::nullopt);
    EXPECT_FALSE(panel->actionButton()->isHidden()) << "no title still shows the button, with its height";
    EXPECT_EQ(panel->actionButtonHeightConstraint()->constant(), 40);
    // The fallback "?" tells a title that was set to empty text from one that was never set, which
    // would otherwise compare equal.
    EXPECT_EQ(panel->actionButton()->titleForState(ui::ControlState::Normal).value_or("?"), "");
    // Goes through the button's registered action, unlike the direct call above, so it also proves
    // that the control is connected to the panel.
    panel->actionButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(taps, 1);
    // The message and the button height have changed since the helper's layout, so the frames are
    // brought up to date before they are compared.
    window->layoutIfNeeded();
    const auto message = panel->messageLabel()->frame();
    EXPECT_DOUBLE_EQ(panel->messageLabelHeight(), message.height());
    EXPECT_DOUBLE_EQ(panel->messageLabelOffsetFromBottom(), panel->bounds().height() - message.maxY());
}

// Covers the order in which the height constraint does not exist yet when the button title
// arrives: the setter has nothing to write to, so the first constraint pass must take the height
// from the title already set.
TEST(CWContentUnavailableView, ButtonTitleSetBeforeTheFirstLayoutKeepsItsHeight)
{
    CWScreenFixture screen(true);
    // Created directly because laidOutPanel() would run the first layout before the button title
    // could be set.
    auto panel = CWContentUnavailableView::create({0, 0, 136, 150}, std::string("Title"));
    panel->setButtonTitle(std::string("Done"));
    auto window = screen.windowWith(panel);
    window->layoutIfNeeded();
    EXPECT_EQ(panel->actionButtonHeightConstraint()->constant(), 37.5);
    EXPECT_DOUBLE_EQ(panel->actionButton()->frame().height(), 37.5);
}

// In this form the gap is 21 or 29 points from the bottom of the title to the top of the message,
// and the message font keeps its size.
TEST(CWContentUnavailableViewDisplayTool, FixedSpacingsAndNoFontShrinking)
{
    struct Case {
        bool compact;
        double titleTop, spacing, buttonHeight;
    };
    for (const auto& c : {Case{true, 32.75, 21, 37.5}, Case{false, 38, 29, 40}}) {
        CWScreenFixture screen(c.compact);
        std::shared_ptr<ui::Window> window;
        auto panel = laidOutPanel<displaytool::CWContentUnavailableView>(screen, window);
        panel->setTitle("Display check complete");
        panel->setMessage("Tap Done to send the results.");
        panel->setButtonTitle(std::string("Done"));
        window->layoutIfNeeded();
        EXPECT_FALSE(panel->messageLabel()->adjustsFontSizeToFitWidth());
        EXPECT_DOUBLE_EQ(panel->titleLabel()->frame().y(), c.titleTop);
        EXPECT_DOUBLE_EQ(panel->messageLabel()->frame().y(), panel->titleLabel()->frame().maxY() + c.spacing)
            << "message below the title's bottom, not its baseline";
        EXPECT_DOUBLE_EQ(panel->actionButton()->frame().height(), c.buttonHeight) << "height without a title too";
        EXPECT_FALSE(panel->actionButton()->isHidden());
        // Further passes reinstall the constraints without piling them up.
        panel->setNeedsUpdateConstraints();
        window->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(panel->titleLabel()->frame().y(), c.titleTop);
        screen.save(window->snapshot(), "display-tool-panel");
    }
}

// Checks drawn pixels and not just frames: light inside both labels, and darkness in the strip
// under the message.
TEST(CWContentUnavailableView, RenderedPanelShowsTitleAboveMessage)
{
    for (bool compact : {true, false}) {
        CWScreenFixture screen(compact);
        std::shared_ptr<ui::Window> window;
        auto panel = laidOutPanel<CWContentUnavailableView>(screen, window);
        panel->setTitle("Network Unavailable");
        panel->setMessage("Connect your phone to a network.");
        auto shot = window->snapshot();
        screen.save(shot, "panel");
        auto title = panel->titleLabel()->frame();
        auto message = panel->messageLabel()->frame();
        EXPECT_GT(CWScreenFixture::litPixels(*shot, title), 20) << "white title text";
        EXPECT_GT(CWScreenFixture::litPixels(*shot, message, 60), 20) << "grey message text";
        // The strip starts 2 points below the message and is 20 points high. It must stay dark
        // because no button title was set, so the button is still hidden.
        EXPECT_EQ(CWScreenFixture::litPixels(*shot, {0, message.maxY() + 2, 136, 20}, 60), 0);
    }
}

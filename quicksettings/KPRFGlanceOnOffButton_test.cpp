/*
 * Checks the glance toggle through the images it hands to its base button for the normal and
 * disabled states. The tests compare image pointers, so a redrawn platter counts as a change even
 * when it looks the same, and a counter of platters made shows when nothing was drawn. Each test
 * sets up its watch before building a button, because the store demonstration setting already
 * matters while the button is built.
 */
#include <UI/Control.h>
#include <gtest/gtest.h>
#include <quicksettings/KPRFGlanceOnOffButton.h>
#include <quicksettings/KPRFPlatter.h>
#include <quicksettings/testing/QuickpaneTestWatch.h>

namespace {
std::shared_ptr<ui::Image> glyph()
{
    return std::make_shared<ui::Image>(8, 8, 2);
}
}

TEST(GlanceOnOffButton, OnLookAppliesOnceAndImagesWaitForTheirState)
{
    QuickpaneTestWatch watch;
    auto button = KPRFGlanceOnOffButton::create({0, 0, 66.5, 44});
    auto on = glyph(), off = glyph();
    button->setOnStateImage(on);
    EXPECT_EQ(button->imageForState(ui::ControlState::Normal), nullptr) << "an on glyph set while off is only kept";
    button->setOffStateImage(off);
    EXPECT_EQ(button->imageForState(ui::ControlState::Normal), off);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlState::Normal), button->offStateBackground());

    button->setOnOffState(true);
    EXPECT_EQ(button->imageForState(ui::ControlState::Normal), on);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlState::Normal), button->onStateBackground());
    auto shownBackground = button->backgroundImageForState(ui::ControlState::Normal);
    // Asking for the state the button already has must leave the very same platter in place.
    button->setOnOffState(true);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlState::Normal), shownBackground);
    EXPECT_EQ(button->disabledStateBackground(), button->backgroundImageForState(ui::ControlState::Disabled));
}

TEST(GlanceOnOffButton, PlattersFollowTheSizeAndThePlatterColour)
{
    QuickpaneTestWatch watch;
    auto button = KPRFGlanceOnOffButton::create({0, 0, 66.5, 44});
    // The counter is read after the build, so only platters drawn by the calls below are measured.
    uint64_t made = KPRFPlattersMade();
    button->setBounds({0, 0, 66.5, 44});
    EXPECT_EQ(KPRFPlattersMade(), made) << "the same bounds draw nothing";

    button->setBounds({0, 0, 135, 44});
    // One new platter for each look: on, off and disabled.
    EXPECT_EQ(KPRFPlattersMade(), made + 3);
    auto platter = button->onStateBackground();
    EXPECT_DOUBLE_EQ(platter->size().width, 135);
    // A pill: the corner pixels are clear, the middle of the round end is filled.
    EXPECT_EQ(platter->pixelAt(0, 0).a, 0);
    // At two pixels a point, 44 points make 88 rows, so row 44 is the middle of the left end.
    EXPECT_GT(platter->pixelAt(2, 44).a, 200);

    auto off = button->backgroundImageForState(ui::ControlState::Normal);
    button->setOnStatePlatterColor(ui::Color::systemOrangeColor());
    EXPECT_EQ(button->backgroundImageForState(ui::ControlState::Normal), off) << "off: shows at the next turn on";
    button->setOnOffState(true);
    auto orange = button->backgroundImageForState(ui::ControlState::Normal);
    EXPECT_EQ(orange, button->onStateBackground());
    // Holding the orange platter keeps its address in use, so the new one cannot pass for it.
    button->setOnStatePlatterColor(ui::Color::systemBlueColor());
    EXPECT_NE(button->backgroundImageForState(ui::ControlState::Normal), orange) << "on: shows at once";
}

TEST(GlanceOnOffButton, StoreDemonstrationModeKeepsEveryButtonDisabled)
{
    struct Case {
        bool demo;
        bool enabledAfterBuild;
        bool enabledAfterAsking;
    };
    // In demonstration mode the button starts disabled and a later setEnabled(true) is refused;
    // otherwise both checks read enabled.
    for (const Case& c : {Case{false, true, true}, Case{true, false, false}}) {
        QuickpaneTestWatch::Options options;
        options.storeDemo = c.demo;
        QuickpaneTestWatch watch(options);
        auto button = KPRFGlanceOnOffButton::create({0, 0, 50, 50});
        EXPECT_EQ(button->isEnabled(), c.enabledAfterBuild) << "demo " << c.demo;
        button->setEnabled(true);
        EXPECT_EQ(button->isEnabled(), c.enabledAfterAsking) << "demo " << c.demo;
    }
}

/*
 * Checks the accessory row, its gauge model and the battery glyph through their public state. The
 * row tests hand devices to a RowStage, force layout and then read labels, images and alphas; the
 * forced layout matters because the row refreshes its gauges there. The thread test calls settle
 * before its checks, since the gauge's comparison is queued on the main queue. Each test makes its
 * GaugetteTestWatch first, so it outlives the views built after it.
 */
#include <Core/DispatchQueue.h>
#include <Core/VirtualClock.h>
#include <Services/CHBatteryDeviceController.h>
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <battery/CHBatteryWidgetBatteryView.h>
#include <battery/CHZUIAccessoryBatteryView.h>
#include <battery/CHZUIAccessoryGaugeViewModel.h>
#include <battery/PWRGRingView.h>
#include <battery/testing/GaugetteTestWatch.h>
#include <gtest/gtest.h>

namespace {
using Device = std::shared_ptr<CHBatteryDevice>;

// Carries the vendor and product numbers that the row looks for, so the part bits decide which
// gauge and layout it gets.
Device earbuds(const char* name, uint64_t parts, uint64_t percent, bool charging = false)
{
    return CHBatteryDevice::create({name, false, 1, kCHBatteryDeviceR227ProductIdentifier, parts, name, percent, charging, true});
}
// Vendor 76 and no part bits send this device down the row's branch for other accessories.
Device other(const char* name, uint64_t percent, bool charging = false)
{
    return CHBatteryDevice::create({name, false, 76, 12, 0, name, percent, charging, true});
}

// The row laid out in a view of the glance's width.
struct RowStage {
    // The shared controller is reset before the row exists, so that nothing registered by an
    // earlier case carries over.
    explicit RowStage(bool powerGlance, bool showTitle = true)
    {
        CHBatteryDeviceController::resetSharedInstanceForTesting();
        row = CHZUIAccessoryBatteryView::create({0, 0, 156, 53.5});
        row->setIsPowerGlance(powerGlance);
        row->setShowTitle(showTitle);
    }
    // The row is released first, so its hold on the gauges is gone before the shared controller is
    // reset.
    ~RowStage()
    {
        row.reset();
        CHBatteryDeviceController::resetSharedInstanceForTesting();
    }
    // A label counts only while it has a superview: one that is kept but taken out of the view
    // tree reads as empty, just like a missing one.
    std::string gaugeText(const std::shared_ptr<CHZUIAccessoryGaugeViewModel>& gauge) const
    {
        return gauge && gauge->percentLabel() && gauge->percentLabel()->superviewPointer() ? gauge->percentLabel()->text() : "";
    }
    std::shared_ptr<CHZUIAccessoryBatteryView> row;
};
}

// Runs a table of device lists through the row and compares the kind, gauges, monograms, image
// alphas, title and percentage texts. A new watch and stage for each case keep views made by one
// layout from showing up in the next.
TEST(CHZUIAccessoryBatteryView, DeviceListsToKindGaugesMonogramsAndAlphas)
{
    auto lr = earbuds("Budrin", CHBatteryDevicePartLeft | CHBatteryDevicePartRight, 80);
    auto left = earbuds("Budrin left", CHBatteryDevicePartLeft, 70);
    auto right = earbuds("Budrin right", CHBatteryDevicePartRight, 60);
    auto casePart = earbuds("Budrin case", CHBatteryDevicePartCase, 55, true);
    auto caseRight = earbuds("Budrin case and right", CHBatteryDevicePartCase | CHBatteryDevicePartRight, 45);
    auto charger = other("Travel charger", 64);
    struct Case {
        const char* what;
        bool powerGlance;
        bool showTitle;
        std::vector<Device> devices;
        int kind;
        Device gauge1;
        uint64_t monogram1;
        Device gauge2;
        double alpha1, alpha2;   // -1: no image
        const char* title;       // nullptr: no title shown
    };
    // Monograms are 1 for left, 2 for right and 0 for none. In the first case one record has both
    // earbud bits, so both gauges are expected to hold the same object, and the case beside it is
    // expected in neither.
    const Case cases[] = {
        {"both earbuds and the case", true, true, {lr, casePart}, 6, lr, 1, lr, 1, 1, nullptr},
        {"left alone", true, true, {left}, 7, left, 1, nullptr, 1, 0.2, nullptr},
        {"right alone", true, true, {right}, 8, right, 2, nullptr, 0.2, 1, nullptr},
        {"the case alone", true, true, {casePart}, 7, casePart, 0, nullptr, 0.2, 0.2, nullptr},
        {"case and left", true, true, {casePart, left}, 7, casePart, 0, nullptr, 1, 0.2, nullptr},
        {"case and right in one record", true, true, {caseRight}, 7, caseRight, 0, nullptr, 0.2, 1, nullptr},
        {"another accessory", true, true, {charger}, 4, charger, 0, nullptr, -1, -1, "Travel charger"},
        {"plain: both earbuds", false, true, {left, right}, 2, left, 1, right, 1, 1, nullptr},
        {"plain: left", false, true, {left}, 3, left, 1, nullptr, 1, 0.2, nullptr},
        {"plain: lone right takes the single-part row", false, true, {right}, 3, right, 2, nullptr, 0.2, 1, nullptr},
        {"plain: another accessory", false, true, {charger}, 0, charger, 0, nullptr, -1, -1, "Travel charger"},
        {"plain untitled", false, false, {charger}, 1, charger, 0, nullptr, -1, -1, nullptr},
    };
    for (const auto& c : cases) {
        GaugetteTestWatch watch;
        RowStage stage(c.powerGlance, c.showTitle);
        stage.row->setDevices(c.devices, false);
        stage.row->layoutIfNeeded();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stage.row->layoutKind(), c.kind);
        // Compares pointers, so an equal copy of the device would not pass.
        EXPECT_EQ(stage.row->gauge1()->device(), c.gauge1);
        EXPECT_EQ(stage.row->gauge1()->monogram(), c.monogram1);
        EXPECT_EQ(stage.row->gauge2()->device(), c.gauge2);
        if (c.alpha1 >= 0) {
            ASSERT_TRUE(stage.row->image1() && stage.row->image2());
            EXPECT_DOUBLE_EQ(stage.row->image1()->alpha(), c.alpha1);
            EXPECT_DOUBLE_EQ(stage.row->image2()->alpha(), c.alpha2);
            EXPECT_TRUE(stage.row->image1()->image()) << "the bundle's earbud image";
        }
        // The label's superview is checked as well, because a title object alone does not mean
        // that it is shown.
        bool titled = stage.row->title() && stage.row->title()->superviewPointer();
        EXPECT_EQ(titled, c.title != nullptr);
        if (c.title) {
            EXPECT_EQ(stage.row->title()->text(), c.title);
        }
        // The expected text comes from the device in gauge 1: the left earbud at 70 gives "70" for
        // kind 7 and "70%" for kind 3.
        std::string expected = std::to_string(c.gauge1->percentCharge());
        if (c.kind < 4)
            expected += "%";   // the bar styles write per cent; the rings a plain number
        EXPECT_EQ(stage.gaugeText(stage.row->gauge1()), expected);
        if (c.gauge2) {
            EXPECT_EQ(stage.gaugeText(stage.row->gauge2()), std::to_string(c.gauge2->percentCharge()) + (c.kind < 4 ? "%" : ""));
        } else {
            EXPECT_EQ(stage.gaugeText(stage.row->gauge2()), "") << "gauge 2 shows nothing";
        }
        // Just the first case has this kind, so the ring must show the 80 of its earbud record.
        if (c.kind == 6) {
            EXPECT_EQ(stage.row->gauge1()->label()->text(), "L");
            EXPECT_EQ(stage.row->gauge2()->label()->text(), "R");
            EXPECT_EQ(stage.row->gauge1()->ringView()->onPercentage(), 80);
        }
    }
}

// Covers a row that has had no devices, then one whose devices are taken away again.
TEST(CHZUIAccessoryBatteryView, AnEmptyListLaysOutNothing)
{
    GaugetteTestWatch watch;
    RowStage stage(true);
    stage.row->setDevices({}, false);
    stage.row->layoutIfNeeded();
    EXPECT_EQ(stage.row->layout(), nullptr);
    // With no layout set, the size comes from kind 0 of the test watch's variant.
    EXPECT_EQ(stage.row->sizeThatFits({}), (ui::Size{156, 52}));
    EXPECT_TRUE(stage.row->subviews().empty());
    // After a real list, an empty one keeps the layout it had and touches no missing view.
    stage.row->setDevices({other("Travel charger", 30)}, false);
    // This sets the layout to none and clears the device of gauge 1; the layout pass then returns
    // before it places the title or the gauges.
    stage.row->setDevices({}, false);
    stage.row->layoutIfNeeded();
    EXPECT_EQ(stage.row->gauge1()->device(), nullptr);
}

// Changes a device from idle to charging in place and checks that the bar's label moves and the
// bolt appears.
TEST(CHZUIAccessoryBatteryView, ChargingMovesTheBarPercentToItsSlotAndShowsTheBolt)
{
    GaugetteTestWatch watch;
    RowStage stage(false);
    auto charger = other("Travel charger", 64);
    stage.row->setDevices({charger}, false);
    stage.row->layoutIfNeeded();
    auto gauge = stage.row->gauge1();
    // The position while idle, kept so that the last check can measure a shift and does not depend
    // on where the row lies.
    double x = gauge->percentLabel()->frame().x();
    // Passes both when the glyph has not been created and when it exists outside the view tree.
    EXPECT_FALSE(gauge->chargingGlyph() && gauge->chargingGlyph()->superviewPointer());
    charger->update({"Travel charger", false, 76, 12, 0, "Travel charger", 64, true, true});
    // The row still holds the same device object and setDevices is not called again, so this
    // request is what makes the next layout pass refresh the gauge.
    stage.row->setGaugesNeedUpdate();
    stage.row->layoutIfNeeded();
    ASSERT_TRUE(gauge->chargingGlyph());
    EXPECT_TRUE(gauge->chargingGlyph()->superviewPointer()) << "the bolt shows while charging";
    // The slots start at 31 when idle and 39.5 when charging, a shift of 8.5 points.
    EXPECT_DOUBLE_EQ(gauge->percentLabel()->frame().x() - x, 39.5 - 31) << "the regular watch's charging slot";
}

// Sends two change reports, one for a foreign device from another queue and one for the gauge's
// own device, and counts the updates that follow.
TEST(CHZUIAccessoryGaugeViewModel, AChangeFromAnotherThreadUpdatesOnlyItsOwnDevice)
{
    GaugetteTestWatch watch;
    RowStage stage(true);
    auto mine = other("Travel charger", 64);
    auto theirs = other("Keyboard", 20);
    stage.row->setDevices({mine}, false);
    stage.row->layoutIfNeeded();
    auto gauge = stage.row->gauge1();
    // The controller reports from its own queue; the gauge compares and updates on the main queue.
    auto queue = core::DispatchQueue::create("test.cellhub");
    // The gauge's own device now holds 90 while its label still says 64. An update wrongly caused
    // by the foreign report would therefore show up as 90 in the text as well as in the count.
    mine->update({"Travel charger", false, 76, 12, 0, "Travel charger", 90, false, true});
    // Capturing by reference is fine because sync returns after the block has run. The work that
    // the block queues on the main queue is still pending then, hence the settle call.
    queue->sync([&] { gauge->deviceDidChange(theirs); });
    watch.settle();
    EXPECT_EQ(gauge->updatesFromDeviceChanges(), 0u) << "another device object leaves the gauge untouched";
    EXPECT_EQ(gauge->percentLabel()->text(), "64");
    // This block runs after the statement has returned, so it takes its own shared pointers to the
    // gauge and the device.
    core::DispatchQueue::main()->async([gauge, mine] { gauge->deviceDidChange(mine); });
    watch.settle();
    EXPECT_EQ(gauge->updatesFromDeviceChanges(), 1u);
    EXPECT_EQ(gauge->percentLabel()->text(), "90");
    EXPECT_EQ(gauge->ringView()->onPercentage(), 90);
}

// Checks both sides of the colour boundary, the cap on the charge and the width of a full fill.
TEST(CHBatteryWidgetBatteryView, LowLevelShowsTheRedFill)
{
    GaugetteTestWatch watch;
    auto glyph = CHBatteryWidgetBatteryView::create({0, 0, 24.5, 20.5});
    uint64_t low = CHBatteryWidgetBatteryView::lowBatteryPercent();
    EXPECT_EQ(low, 10u);
    // The level itself still counts as low: 10 shows the red fill, and 11 below switches to the
    // green one.
    glyph->setPercentCharge(low);
    EXPECT_DOUBLE_EQ(glyph->lowCapacityFill()->alpha(), 1);
    EXPECT_DOUBLE_EQ(glyph->highCapacityFill()->alpha(), 0);
    glyph->setPercentCharge(low + 1);
    EXPECT_DOUBLE_EQ(glyph->highCapacityFill()->alpha(), 1);
    EXPECT_DOUBLE_EQ(glyph->lowCapacityFill()->alpha(), 0);
    EXPECT_EQ(CHBatteryWidgetBatteryView::colorForCapacity(11, 10), ui::Color(76 / 255.0, 217 / 255.0, 100 / 255.0, 1));
    EXPECT_EQ(CHBatteryWidgetBatteryView::colorForCapacity(10, 10), ui::Color(1, 59 / 255.0, 48 / 255.0, 1));
    // A charge over 100 is stored as 100, which also keeps the width checked below inside the
    // shell.
    glyph->setPercentCharge(250);
    EXPECT_EQ(glyph->percentCharge(), 100u);
    glyph->layoutIfNeeded();
    // At 2x the fill runs from the shell's left inset (1) to its right one (3): 24.5 - 4 points at 100 %.
    EXPECT_DOUBLE_EQ(glyph->highCapacityFill()->frame().width(), 1 + (24.5 - 1 - 3));
}

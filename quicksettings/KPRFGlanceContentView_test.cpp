/*
 * Checks the glance view's button grid, its touch handling, the queue of status texts, the
 * connection line, the battery title and the route button. Each test builds a QuickpaneTestWatch
 * first and then a laid-out view, and reads positions, titles and queue entries back from that
 * view. The touch tests send input through an injector and move watch.time by hand, so timed
 * effects come due at known moments. The buttonEnabled table belongs to the whole process, so an
 * earlier view can leave entries on for a later one, and one test covers that case.
 */
#include <Core/Preferences.h>
#include <Merrow/MRLSWristDetection.h>
#include <UI/TouchInjector.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <quicksettings/KPRFGlanceContentView.h>
#include <quicksettings/testing/QuickpaneTestWatch.h>

namespace {

// Writes each callback down as a string in order of arrival, so ElementsAre can check order,
// toggle state and the absence of extra calls in one comparison.
struct RecordingDelegate : KPRFGlanceButtonDelegateProtocol {
    std::vector<std::string> calls;
    void airplaneButtonChanged(bool s) override { calls.push_back(std::string("airplane ") + (s ? "on" : "off")); }
    void dndButtonChanged(bool s) override { calls.push_back(std::string("dnd ") + (s ? "on" : "off")); }
    void muteButtonChanged(bool s) override { calls.push_back(std::string("mute ") + (s ? "on" : "off")); }
    void pingMyCompanionWasPressed() override { calls.push_back("ping"); }
    void pingMyCompanionWasLongPressed() override { calls.push_back("ping long"); }
    void theaterModeButtonWasPressed() override { calls.push_back("theater"); }
    void lockButtonWasPressed() override { calls.push_back("lock"); }
    void batteryButtonWasPressed() override { calls.push_back("battery"); }
    void beamoraButtonWasPressed() override { calls.push_back("beamora"); }
};

// Sets the two inputs the lock button depends on. The passcode is set in both cases, so only the
// preference decides: true brings the lock button into the grid, false takes it out. A view that
// already exists follows only after updateLockButtonState().
void setLockAvailable(bool available)
{
    auto prefs = core::Preferences::forDomain(kMRLDisableWristDetectionDomain);
    prefs->setValue(kMRLDisableWristDetection, available);
    prefs->synchronize();
    ProfileConnection::sharedConnection()->setPasscodeSet(true);
}

// The default width fits two compact columns exactly: 0.5 + 66.5 + 2 + 66.5 + 0.5 = 136. The
// height of 197 is less than the 211.5 points of four rows, so the content can scroll.
std::shared_ptr<KPRFGlanceContentView> laidOut(double width = 136)
{
    auto view = KPRFGlanceContentView::create({0, 0, width, 197});
    view->layoutIfNeeded();
    return view;
}

// Needs a button that exists; check buttonAt() first where an index may have none.
ui::Point center(const std::shared_ptr<KPRFGlanceOnOffButton>& b)
{
    return b->center();
}

}

TEST(GlanceGrid, SevenButtonsOnACompactWatchTakeFourRowsWithAWideRouteButton)
{
    QuickpaneTestWatch watch;
    auto view = laidOut();
    struct Place {
        size_t index;
        double x, y;
    };
    // Expected centres follow from the compact measures. Column 0 is 0.5 + 66.5 / 2 = 33.75 and
    // column 1 is 66.5 + 2 further, 102.25. Row 0 is 23.5 + 44 / 2 = 45.5, and each row adds 44 +
    // 3 = 47, so row 3 is at 186.5.
    const Place places[] = {
        {KPRFGridBattery, 33.75, 45.5}, {KPRFGridAirplane, 102.25, 45.5}, {KPRFGridMute, 33.75, 92.5},
        {KPRFGridDnd, 102.25, 92.5},    {KPRFGridPing, 33.75, 139.5},     {KPRFGridTheater, 102.25, 139.5},
        {KPRFGridBeamora, 68, 186.5},
    };
    for (const auto& p : places) {
        EXPECT_DOUBLE_EQ(center(view->buttonAt(p.index)).x, p.x) << "grid index " << p.index;
        EXPECT_DOUBLE_EQ(center(view->buttonAt(p.index)).y, p.y) << "grid index " << p.index;
    }
    // The seventh button is alone in its row and takes both columns: 66.5 + 2 + 66.5 = 135,
    // centred at 0.5 + 67.5 = 68.
    EXPECT_DOUBLE_EQ(view->beamoraButton()->bounds().width(), 135);
    // Top inset plus four row steps: 23.5 + 4 * 47 = 211.5.
    EXPECT_DOUBLE_EQ(view->contentSize().height, 211.5);
    EXPECT_FALSE(view->lockButton()->superview()) << "the lock is unavailable";
    EXPECT_EQ(view->waterLockButton(), nullptr);
    EXPECT_EQ(view->kolvuButton(), nullptr);
}

TEST(GlanceGrid, WaterLockLockAndInternalToolsShiftTheRouteButton)
{
    struct Case {
        const char* name;
        bool waterLock;
        bool lock;
        bool internal;
        double beamoraX, beamoraY, beamoraWidth, contentHeight;
        std::vector<std::pair<size_t, ui::Point>> more;
    };
    // The route button is wide when an even number of buttons precedes it. Water lock alone makes
    // seven before it, so it sits in column 1 at 66.5 wide; water lock and lock make eight, so it
    // opens row 4 at full width. The internal buttons come after it and fill the next row, which
    // is why five rows give 23.5 + 5 * 47 = 258.5 there too.
    const Case cases[] = {
        {"water lock", true, false, false, 102.25, 186.5, 66.5, 211.5, {{KPRFGridWaterLock, {102.25, 139.5}}}},
        {"lock available", false, true, false, 102.25, 186.5, 66.5, 211.5, {{KPRFGridLock, {33.75, 186.5}}}},
        {"water lock and lock", true, true, false, 68, 233.5, 135, 258.5, {{KPRFGridLock, {102.25, 186.5}}}},
        {"internal install", false, false, true, 68, 186.5, 135, 258.5,
         {{KPRFGridKolvu, {33.75, 233.5}}, {KPRFGridScreenRecording, {102.25, 233.5}}}},
        {"internal install, even count", true, false, true, 102.25, 186.5, 66.5, 258.5,
         {{KPRFGridKolvu, {33.75, 233.5}}, {KPRFGridScreenRecording, {102.25, 233.5}}}},
    };
    for (const auto& c : cases) {
        QuickpaneTestWatch::Options options;
        options.waterLockSupported = c.waterLock;
        options.internalInstall = c.internal;
        options.encoder = c.internal;
        QuickpaneTestWatch watch(options);
        // Has to come before laidOut(), because no updateLockButtonState() call follows in this
        // test.
        if (c.lock)
            setLockAvailable(true);
        auto view = laidOut();
        EXPECT_DOUBLE_EQ(center(view->beamoraButton()).x, c.beamoraX) << c.name;
        EXPECT_DOUBLE_EQ(center(view->beamoraButton()).y, c.beamoraY) << c.name;
        EXPECT_DOUBLE_EQ(view->beamoraButton()->bounds().width(), c.beamoraWidth) << c.name;
        EXPECT_DOUBLE_EQ(view->contentSize().height, c.contentHeight) << c.name;
        for (const auto& [index, point] : c.more) {
            // Stops the test on an absent button, before center() would dereference it.
            ASSERT_TRUE(view->buttonAt(index)) << c.name << " index " << index;
            EXPECT_EQ(center(view->buttonAt(index)), point) << c.name << " index " << index;
        }
    }
}

TEST(GlanceGrid, TheLockComesAndGoesWhileTheGlanceIsShown)
{
    QuickpaneTestWatch watch;
    auto view = laidOut();
    setLockAvailable(true);
    // The update brings the button in or out, and the layout pass after it settles the frames that
    // the checks below read. The route button gives up its full width as soon as the lock takes
    // column 0 of its row.
    view->updateLockButtonState();
    view->layoutIfNeeded();
    EXPECT_TRUE(view->lockButton()->superview());
    EXPECT_EQ(center(view->lockButton()), (ui::Point{33.75, 186.5}));
    EXPECT_EQ(center(view->beamoraButton()), (ui::Point{102.25, 186.5}));
    EXPECT_DOUBLE_EQ(view->beamoraButton()->bounds().width(), 66.5);

    setLockAvailable(false);
    view->updateLockButtonState();
    view->layoutIfNeeded();
    EXPECT_FALSE(view->lockButton()->superview());
    EXPECT_EQ(center(view->beamoraButton()), (ui::Point{68, 186.5}));
    EXPECT_DOUBLE_EQ(view->beamoraButton()->bounds().width(), 135);
}

TEST(GlanceGrid, AnEntryLeftOnByAnEarlierViewLeavesNoHole)
{
    {
        QuickpaneTestWatch::Options options;
        options.waterLockSupported = true;
        QuickpaneTestWatch first(options);
        // The view itself is thrown away; only the entry it leaves in the process-wide table
        // matters here.
        laidOut();
        EXPECT_TRUE(buttonEnabled[KPRFGridWaterLock]);
    }
    // Same process, a watch without water lock: the entry stays YES (it is never set back), the button is absent.
    QuickpaneTestWatch watch;
    // Set by hand, so the leftover entry is there whatever building the new watch did to the
    // table.
    buttonEnabled[KPRFGridWaterLock] = true;
    auto view = laidOut();
    EXPECT_EQ(view->waterLockButton(), nullptr);
    // Theater has to move up into the slot that water lock would have had. If the enabled entry
    // alone reserved a slot, theater would land in row 3 and the route button would lose its full
    // width.
    EXPECT_EQ(center(view->buttonAt(KPRFGridTheater)), (ui::Point{102.25, 139.5}));
    EXPECT_EQ(center(view->beamoraButton()), (ui::Point{68, 186.5}));
    EXPECT_DOUBLE_EQ(view->contentSize().height, 211.5);
}

TEST(GlanceGrid, TheRegularLayoutUsesTheRegularMeasures)
{
    QuickpaneTestWatch::Options options;
    options.variant = 1;
    QuickpaneTestWatch watch(options);
    // Two regular columns fill this width: 0.5 + 76.5 + 2 + 76.5 + 0.5 = 156.
    auto view = laidOut(156);
    auto battery = center(view->buttonAt(KPRFGridBattery));
    auto airplane = center(view->buttonAt(KPRFGridAirplane));
    auto mute = center(view->buttonAt(KPRFGridMute));
    // Column step 76.5 + 2 = 78.5 and row step 50 + 3 = 53; the first centre is the top inset of
    // 26 plus half the height of 50.
    EXPECT_DOUBLE_EQ(airplane.x - battery.x, 78.5);
    EXPECT_DOUBLE_EQ(mute.y - battery.y, 53);
    EXPECT_DOUBLE_EQ(battery.y, 26 + 25);
}

TEST(GlanceTouches, TapsReachTheDelegateAndSetTheLooksTheyOwn)
{
    QuickpaneTestWatch watch;
    setLockAvailable(true);
    auto view = laidOut();
    auto delegate = std::make_shared<RecordingDelegate>();
    view->setButtonDelegate(delegate);
    ui::TouchInjector touches(view);
    auto tap = [&](const std::shared_ptr<KPRFGlanceOnOffButton>& b) {
        touches.tap(b->center());
        watch.time.advance(0.1);
    };
    tap(view->airplaneButton());
    tap(view->theaterModeButton());
    tap(view->lockButton());
    tap(view->batteryButton());
    tap(view->pingButton());
    // Airplane reports its new state because the tap flips the button at once. The others report
    // only a press, and theater and lock keep their off look until something else changes it.
    EXPECT_THAT(delegate->calls, ::testing::ElementsAre("airplane on", "theater", "lock", "battery", "ping"));
    EXPECT_TRUE(view->airplaneButton()->onOffState());
    EXPECT_FALSE(view->theaterModeButton()->onOffState()) << "theater changes only when the model reports";
    EXPECT_FALSE(view->lockButton()->onOffState());

    delegate->calls.clear();
    // Row 0 ends at 23.5 + 44 = 67.5 and row 1 starts at 70.5, while the columns leave x from 67
    // to 69 free, so this point misses all four buttons around it.
    touches.tap({68, 69});   // the gap between rows 0 and 1
    watch.time.advance(0.1);
    // The long press must replace the normal one: a "ping" next to "ping long" would fail the
    // comparison below.
    touches.press(view->pingButton()->center(), 0.8);
    watch.time.advance(1);
    EXPECT_THAT(delegate->calls, ::testing::ElementsAre("ping long"));
}

TEST(GlanceTouches, ADragThatStartsOnAButtonScrollsInsteadOfPressing)
{
    QuickpaneTestWatch watch;
    auto view = laidOut();
    auto delegate = std::make_shared<RecordingDelegate>();
    view->setButtonDelegate(delegate);
    ui::TouchInjector touches(view);
    ui::Point start = view->muteButton()->center();
    // Moves 40 points up from the button's centre. The scroll has to take the touch over, so
    // neither the delegate nor the button's look may change.
    touches.drag(start, {start.x, start.y - 40}, 0.3);
    watch.time.advance(0.5);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_FALSE(view->muteButton()->onOffState());
    EXPECT_GT(view->contentOffset().y, 0);
}

TEST(GlanceStatusQueue, TogglesQueueTheirTextsAndSkipWhatCameBack)
{
    QuickpaneTestWatch watch;
    auto view = laidOut();
    ui::TouchInjector touches(view);
    // Short taps with little time between them keep the whole sequence inside the display time of
    // the first text.
    auto tap = [&](const std::shared_ptr<KPRFGlanceOnOffButton>& b) {
        touches.tap(b->center(), 0.01);
        watch.time.advance(0.02);
    };
    // Airplane on, then do not disturb on and off while the airplane text shows: dnd reaches count 2.
    tap(view->airplaneButton());
    EXPECT_TRUE(view->isStatusAnimating());
    EXPECT_EQ(view->statusAnimationLabel()->text(), "Airplane Mode: On");
    tap(view->dndButton());
    tap(view->dndButton());
    // Both do not disturb taps share one entry, so the queue holds airplane and dnd, not three
    // items. An even count means the setting is back where it started, and such a waiting entry is
    // dropped without being shown.
    ASSERT_EQ(view->statusAnimationQueue().size(), 2u);
    EXPECT_EQ(view->statusAnimationQueue()[1]->changeCount(), 2);
    // Airplane off again while its text shows: it restarts with the off text.
    tap(view->airplaneButton());
    EXPECT_EQ(view->statusAnimationLabel()->text(), "Airplane Mode: Off");
    EXPECT_EQ(view->statusAnimationQueue().front()->changeCount(), 2);
    // Its fade ends: the queue runs empty (dnd is back where it was) and the connection line returns.
    watch.time.advance(2.2);
    EXPECT_FALSE(view->isStatusAnimating());
    EXPECT_TRUE(view->statusAnimationQueue().empty());
    EXPECT_TRUE(view->connectionLabel()->superview());

    // Silent mode toggled three times while another text waits: its final state is shown once.
    tap(view->airplaneButton());
    tap(view->muteButton());
    tap(view->muteButton());
    tap(view->muteButton());
    // Long enough for one text to finish but not two. Airplane's text goes first, then silent
    // mode's single entry with count 3, which is odd and so still worth showing; on, off, on ends
    // at "On".
    watch.time.advance(2.2);
    EXPECT_TRUE(view->isStatusAnimating());
    EXPECT_EQ(view->statusAnimationLabel()->text(), "Silent Mode: On");
    watch.time.advance(2.2);
    EXPECT_FALSE(view->isStatusAnimating());
}

TEST(GlanceStatusLine, ConnectionStatesAndTheBuildNumber)
{
    struct Case {
        uint64_t status;
        const char* text;
    };
    QuickpaneTestWatch watch;
    auto view = laidOut();
    for (const Case& c : {Case{0, "Disconnected"}, Case{1, "Connected"}, Case{2, "Connected"}, Case{7, ""}}) {
        view->setConnectionStatus(c.status, std::nullopt);
        EXPECT_EQ(view->connectionLabel()->text(), c.text) << "status " << c.status;
    }
    // The loop ended on status 7, so status 0 is set again before its colour is checked.
    view->setConnectionStatus(0, std::nullopt);
    EXPECT_EQ(view->connectionLabel()->textColor(), ui::Color::systemRedColor());
}

TEST(GlanceBattery, PercentagesAndStatesFollowTheirRules)
{
    QuickpaneTestWatch watch;
    auto view = laidOut();
    // A missing title becomes "?", which matches no expected text and shows up clearly in a
    // failure.
    auto title = [&] { return view->batteryButton()->titleForState(ui::ControlState::Normal).value_or("?"); };
    view->setBatteryPercentage(0);
    EXPECT_EQ(title(), "0%") << "a first report of 0 changes nothing";
    struct Case {
        float level;
        const char* text;
    };
    // Levels are fractions shown as whole percent: 99.5 goes up to 100 and 0.5 to 1. Values above
    // 1 or below 0 are held to the range, and NaN counts as 0.
    for (const Case& c : {Case{0.995f, "100%"}, Case{0.87f, "87%"}, Case{0.005f, "1%"}, Case{1.2f, "100%"},
                          Case{-1, "0%"}, Case{std::nanf(""), "0%"}}) {
        // Starts each case from 50%, so a title left by the case before cannot pass as the new
        // one; the last two both expect "0%".
        view->setBatteryPercentage(0.5f);
        view->setBatteryPercentage(c.level);
        EXPECT_EQ(title(), c.text) << "level " << c.level;
    }
    view->setBatteryPercentage(0.5f);
    view->setBatteryState(2);
    EXPECT_EQ(view->batteryButton()->titleColorForState(ui::ControlState::Normal), ui::Color::systemGreenColor());
    view->setBatteryPercentage(1.0f);
    EXPECT_EQ(view->batteryState(), 3) << "a charging watch at 100 % is full";
    view->setBatteryState(1);
    view->setBatteryPercentage(0.4f);
    // State 3 shows 100% even though the last level was 40%; the next level report puts a real
    // figure back.
    view->setBatteryState(3);
    EXPECT_EQ(title(), "100%");
    view->setBatteryPercentage(0.6f);
    EXPECT_EQ(title(), "60%");
}

TEST(GlanceRouteButton, LongRouteNamesShrinkThenLoseTheGlyph)
{
    QuickpaneTestWatch watch;
    auto view = laidOut();
    // An odd number of buttons gives the route button its full width, and the title sizes below
    // are checked for that width.
    ASSERT_FALSE(view->evenButtonNumber());
    auto& button = *view->beamoraButton();
    view->setBeamoraButtonTitle(std::string("Buds"));
    // 15 and 14 are the compact layout's normal and small route title sizes. The longest name gets
    // the small font, loses the glyph and is centred.
    EXPECT_EQ(button.titleLabel()->font()->pointSize(), 15);
    EXPECT_TRUE(button.onStateImage());
    view->setBeamoraButtonTitle(std::string("Kitchen speakers xx"));
    view->setBeamoraButtonTitle(std::string("A very long speaker name that fits nowhere"));
    EXPECT_EQ(button.titleLabel()->font()->pointSize(), 14);
    EXPECT_EQ(button.onStateImage(), nullptr);
    EXPECT_EQ(button.titleLabel()->textAlignment(), ui::TextAlignment::Center);
    view->setBeamoraButtonTitle(std::nullopt);
    EXPECT_FALSE(button.titleForState(ui::ControlState::Normal));
}

/*
 * Drives the glance's content view in an on-screen window through its setters, the locale and
 * injected touches, then reads back labels, ring, slider and icon. Test bodies build a
 * GaugetteTestWatch first, because the stage keeps a reference to it and the view is made under
 * that watch's settings. Where a touch or slide takes time to play out, the test advances the
 * watch's clock before checking. The last test exercises the ring view by itself and counts the
 * images it draws.
 */
#include <Core/Preferences.h>
#include <UI/Button.h>
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <UI/TouchInjector.h>
#include <UI/Window.h>
#include <battery/PWRGColor.h>
#include <battery/PWRGContentView.h>
#include <battery/PWRGRingView.h>
#include <battery/PWRGShutDownActionSliderView.h>
#include <battery/testing/GaugetteTestWatch.h>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Counts the two button calls. Setting takesPowerReserve to false makes it a delegate that
// declines the power-reserve call, so a test can see how the view behaves without one.
struct ButtonRecorder : PWRGButtonDelegateProtocol {
    bool takesPowerReserve = true;
    int powerReserve = 0;
    int done = 0;
    bool respondsToPowerReserveWasPressed() const override { return takesPowerReserve; }
    bool respondsToDoneButtonPressed() const override { return true; }
    void powerReserveWasPressed() override { ++powerReserve; }
    void doneButtonPressed() override { ++done; }
};

// The content view as the glance shows it: full screen in a window.
struct ContentStage {
    // The recorder is declared last but has a default initializer, so it exists before this body
    // passes it to the view. Layout is forced at the end so that tests can read frames straight
    // away.
    explicit ContentStage(GaugetteTestWatch& w) : watch(w)
    {
        window = ui::Window::createOnMainScreen();
        view = PWRGContentView::create(window->bounds());
        view->setDelegate(recorder);
        window->addSubview(view);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    // Takes the window off screen before the members are released, so one stage does not stay
    // visible behind the next in tests that build several.
    ~ContentStage() { window->setHidden(true); }
    std::string text() const { return view->percentageLabel()->text(); }
    std::string status() const { return view->chargeStatusLabel()->text(); }
    bool sliderEnabled() const { return view->powerReserveSliderView()->isEnabled(); }

    GaugetteTestWatch& watch;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PWRGContentView> view;
    std::shared_ptr<ButtonRecorder> recorder = std::make_shared<ButtonRecorder>();
};
}

TEST(PWRGContentView, LevelRoundsHalvesAwayFromZeroAndClamps)
{
    struct Case {
        float level;
        int64_t percent;
        const char* text;   // "" while the initial 0 stands
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.005f is stored slightly below 0.005. Times 100 in float it rounds to exactly 0.5 and then
    // up to 1, while the same product in double stays below 0.5 and would give 0. Levels above 1
    // end at 100; negative levels and NaN end at 0.
    const Case cases[] = {
        {0.87f, 87, "87%"}, {0.005f, 1, "1%"}, {0.004f, 0, ""}, {0.995f, 100, "100%"}, {1.2f, 100, "100%"},
        {-1.0f, 0, ""}, {nan, 0, ""}, {0.5f, 50, "50%"}, {0.0f, 0, ""},
    };
    for (const auto& c : cases) {
        GaugetteTestWatch watch;
        ContentStage stage(watch);
        // State 1 leaves the level under test on display; state 3 would read 100 % whatever the
        // level.
        stage.view->setBatteryState(1);
        stage.view->setBatteryPercentage(c.level);
        EXPECT_EQ(stage.text(), c.text) << c.level;
        // The getter returns the rounded percentage as a fraction, not the level passed in: 0.005f
        // comes back as 0.01.
        EXPECT_DOUBLE_EQ(stage.view->batteryPercentage(), c.percent / 100.0) << c.level;
        EXPECT_EQ(stage.view->ringView()->onPercentage(), c.percent) << c.level;
    }
}

TEST(PWRGContentView, StateChoosesStatusSliderAndIcon)
{
    struct Case {
        int64_t state;
        bool demo;
        const char* status;
        bool sliderEnabled;
        bool iconShown;
        const char* image;   // "bolt", "charged" or ""
    };
    // State 7 stands for a value the view does not know: empty status, slider enabled, no icon.
    // The demo rows differ from their counterparts in the slider alone, which stays enabled while
    // charging or charged.
    const Case cases[] = {
        {0, false, "Battery Remaining", true, false, ""}, {1, false, "Battery Remaining", true, false, ""},
        {2, false, "Charging", false, true, "bolt"},      {3, false, "Charged", false, true, "charged"},
        {2, true, "Charging", true, true, "bolt"},         {3, true, "Charged", true, true, "charged"},
        {7, false, "", true, false, ""},
    };
    for (const auto& c : cases) {
        GaugetteTestWatch watch({.storeDemo = c.demo});
        ContentStage stage(watch);
        // Half full, because charging at 100 would turn state 2 into 3. It also gives the state 3
        // rows a text that has to change from 50 % to 100 %.
        stage.view->setBatteryPercentage(0.5f);
        stage.view->setBatteryState(c.state == 0 ? 1 : 0);   // a change to the state under test follows
        stage.view->setBatteryState(c.state);
        EXPECT_EQ(stage.status(), c.status) << c.state;
        EXPECT_EQ(stage.sliderEnabled(), c.sliderEnabled) << c.state << " demo " << c.demo;
        // Computes the slider rule from state and demo mode instead of taking it from the table,
        // so the view's property and the slider itself are checked separately.
        EXPECT_EQ(stage.view->powerSliderEnabled(), c.demo || (c.state != 2 && c.state != 3));
        EXPECT_EQ(!stage.view->chargeIcon()->isHidden(), c.iconShown) << c.state;
        // An empty name skips both image checks; for those rows the hidden icon is what counts.
        std::string image = c.image;
        if (image == "bolt") {
            EXPECT_EQ(stage.view->chargeIcon()->image(), stage.view->chargeIconImage());
        }
        if (image == "charged") {
            EXPECT_EQ(stage.view->chargeIcon()->image(), stage.view->fullCircleImage());
        }
        if (c.state == 3) {
            EXPECT_EQ(stage.text(), "100%") << "charged reads 100 %";
        }
    }
    // Without this check, two images that failed to load would compare equal as null above and the
    // icon cases would pass.
    GaugetteTestWatch watch;
    ContentStage stage(watch);
    EXPECT_NE(stage.view->chargeIconImage(), nullptr) << "the bundle's images load";
    EXPECT_NE(stage.view->fullCircleImage(), nullptr);
}

// The change to charged must happen in both setters: first the level reaches 100 while the state
// is 2, then state 2 arrives while the level is already 100.
TEST(PWRGContentView, ChargingToAHundredBecomesCharged)
{
    GaugetteTestWatch watch;
    ContentStage stage(watch);
    stage.view->setBatteryPercentage(0.99f);
    stage.view->setBatteryState(2);
    EXPECT_EQ(stage.status(), "Charging");
    stage.view->setBatteryPercentage(1.0f);
    EXPECT_EQ(stage.view->batteryState(), 3);
    EXPECT_EQ(stage.status(), "Charged");
    EXPECT_EQ(stage.view->chargeIcon()->image(), stage.view->fullCircleImage());

    GaugetteTestWatch again;
    ContentStage full(again);
    full.view->setBatteryPercentage(1.0f);
    full.view->setBatteryState(2);
    EXPECT_EQ(full.view->batteryState(), 3) << "charging at 100 is stored as charged";
}

TEST(PWRGContentView, PercentSignFontOnlyInLatinDigits)
{
    for (const char* locale : {"en_US", "fr_FR", "ar_EG"}) {
        // Variant 0 matters here. The regular type 0 layout takes its sign font from
        // percentSignType0Regular(), so the comparison with percentSign() below fits the compact
        // record.
        GaugetteTestWatch watch({.variant = 0});
        // The locale is set before the stage is built, so the first text is already rendered in
        // it.
        ui::Locale::setCurrentForTesting(locale);
        ContentStage stage(watch);
        stage.view->setBatteryPercentage(0.42f);
        const auto& text = stage.view->percentageLabel()->attributedText();
        ASSERT_TRUE(text.has_value());
        bool latin = std::string(locale) != "ar_EG";
        // Latin digits give two runs, the number and the sign with its own font. The ar_EG text is
        // one run, set wholly in the number font.
        EXPECT_EQ(text->runs().size(), latin ? 2u : 1u) << locale;
        if (latin) {
            EXPECT_EQ(text->runs().back().attributes.font, PWRGGetFont(&PWRGFonts::percentSign()));
        }
        EXPECT_EQ(text->runs().front().attributes.font, PWRGGetFont(&PWRGFonts::percentageNumber()));
    }
    GaugetteTestWatch watch;
    ContentStage stage(watch);
    stage.view->setBatteryPercentage(0.42f);
    // The level is not set again, so the new text can only come from the view reacting to the
    // locale. 42 % becomes the Arabic-Indic digits 4 and 2, the Arabic percent sign and an Arabic
    // letter mark.
    ui::Locale::setCurrent("ar_EG");
    EXPECT_EQ(stage.text(), "\u0664\u0662\u066a\u061c") << "the locale change re-renders the text";
}

TEST(PWRGContentView, LayoutsPlaceTheirElementsAndMirrorRightToLeft)
{
    for (bool rtl : {false, true}) {
        GaugetteTestWatch watch({.variant = 1});
        // The direction is set before the stage is built so that the view's first layout already
        // uses it.
        if (rtl)
            ui::Application::shared()->setUserInterfaceLayoutDirectionForTesting(ui::UserInterfaceLayoutDirection::RightToLeft);
        ContentStage stage(watch);
        stage.view->setBatteryState(1);
        stage.view->setBatteryPercentage(0.5f);
        stage.window->layoutIfNeeded();
        double w = stage.view->bounds().width();
        double h = stage.view->bounds().height();
        // Variant 1 with the initial layout type 0 selects record 1, whose numbers appear below.
        // Right to left, the ring centre's x of 18.5 is measured from the right edge instead; its
        // y is unchanged.
        EXPECT_EQ(stage.view->ringView()->center(), (ui::Point{rtl ? w - 18.5 : 18.5, 48.5}));
        const auto& label = stage.view->percentageLabel();
        EXPECT_DOUBLE_EQ(rtl ? label->frame().maxX() : label->frame().x(), rtl ? w - 2 : 2)
            << "right to left, right-aligned at its baseline x";
        EXPECT_DOUBLE_EQ(label->frame().y() + label->firstBaselineOffsetFromTop(), 101.5);
        // The record's y of -3 counts from the bottom: the slider's lower edge lies 3 points above
        // the view's, so its top is h - 3 - 44. Slider and Done button keep the same frames in
        // both directions.
        EXPECT_EQ(stage.view->powerReserveSliderView()->frame(), (ui::Rect{0.5, h - 3 - 44, 155, 44}));
        EXPECT_EQ(stage.view->doneButton()->frame(), (ui::Rect{1, 0, 155, 21}));
        EXPECT_NEAR(stage.view->doneButton()->firstBaselineOffsetFromTop(), 14.5, 1e-9);

        // Switching the type on a live view must take the status label out and move the slider.
        // Record 3 has a positive slider y, so 78.5 is measured from the top.
        stage.view->setLayoutType(1);
        stage.window->layoutIfNeeded();
        EXPECT_EQ(stage.view->chargeStatusLabel()->superviewPointer(), nullptr) << "type 1 has no status line";
        EXPECT_EQ(stage.view->powerReserveSliderView()->frame(), (ui::Rect{0.5, 78.5, 155, 44}));
        stage.view->setLayoutType(5);
        EXPECT_EQ(stage.view->layout(), &PWRGContentViewLayout::record(3)) << "types above 1 take type 1";
    }
    GaugetteTestWatch other({.variant = 3});
    EXPECT_EQ(&PWRGContentViewLayout::forType(0, 3), &PWRGContentViewLayout::record(1)) << "other variants are regular";
}

TEST(PWRGContentView, CompletedSlideAsksForPowerReserveAndPutsTheKnobBack)
{
    // The same slide runs with a delegate that takes the call and with one that declines it.
    for (bool takes : {true, false}) {
        GaugetteTestWatch watch;
        ContentStage stage(watch);
        stage.recorder->takesPowerReserve = takes;
        auto& slider = *stage.view->powerReserveSliderView();
        // The touch lands 10 points right of the knob's minimum x and moves by 70 % of the travel,
        // so the distance dragged is 0.7 whatever the slider's width. Released there, the slide
        // counts as complete.
        double start = slider.knobMinimumX() + 10;
        slider.handleSlide({ui::GestureRecognizerState::Began, start, 0});
        slider.handleSlide({ui::GestureRecognizerState::Changed, start + 0.7 * slider.availableTravel(), 0});
        slider.handleSlide({ui::GestureRecognizerState::Ended, start + 0.7 * slider.availableTravel(), 0});
        // The knob's final position is read after a second on the watch's clock, once its movement
        // has ended.
        watch.time.advance(1);
        EXPECT_EQ(stage.recorder->powerReserve, takes ? 1 : 0);
        EXPECT_DOUBLE_EQ(slider.knobPosition(), takes ? 0 : 1) << "without the call the knob stays at the end";
    }
}

TEST(PWRGContentView, DoneButtonTellsTheDelegate)
{
    GaugetteTestWatch watch;
    ContentStage stage(watch);
    ui::TouchInjector touches(stage.window);
    touches.tap(stage.view->doneButton()->frame().center());
    watch.time.advance(0.2);
    EXPECT_EQ(stage.recorder->done, 1);
}

TEST(PWRGContentView, FakeBatteryTapsStepThePercentageAndIgnoreRealLevels)
{
    GaugetteTestWatch watch;
    auto prefs = core::Preferences::forDomain(PWRGContentView::kFakeBatteryDomain);
    // Written and synchronized before the stage is built, so the view finds the setting whenever
    // it first reads it.
    prefs->setValue(PWRGContentView::kFakeBatteryKey, true);
    ASSERT_TRUE(prefs->synchronize());
    ContentStage stage(watch);
    stage.view->setBatteryState(2);
    stage.view->setBatteryPercentage(0.98f);
    ui::TouchInjector touches(stage.window);
    double midX = stage.view->bounds().midX();
    // In steps of one, 98 needs two taps to reach 100, so four taps also test the upper stop.
    for (int i = 0; i < 4; ++i) {
        touches.tap({midX + 20, 60});
        watch.time.advance(0.5);
    }
    EXPECT_TRUE(stage.view->percentageFaked());
    EXPECT_EQ(stage.text(), "100%") << "taps on the right stop at 100";
    EXPECT_EQ(stage.status(), "Charged");
    stage.view->setBatteryPercentage(0.3f);
    EXPECT_EQ(stage.text(), "100%") << "real levels are ignored once faked";
    // One step down from 100 gives 99. The state is not set here, so the return to Charging shows
    // that a faked level below 100 also undoes the charged state.
    touches.tap({midX, 60});
    watch.time.advance(0.5);
    EXPECT_EQ(stage.text(), "99%") << "the middle counts as left";
    EXPECT_EQ(stage.status(), "Charging");
}

TEST(PWRGRingView, BaseImageAndTurnShowEveryPercentage)
{
    struct Case {
        int64_t percent;
        int image;
        int64_t turn;
    };
    // Images 0 to 7 stand for 0, 1, 2, 4, 8, 16, 32 and 64 percent. The largest one not above the
    // percentage is chosen and a second copy is turned by the remainder: 5 is 4 plus 1, 63 is 32
    // plus 31, 99 is 64 plus 35. At 100 the turn is 37, one more than the difference.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 2, 1}, {5, 3, 1}, {63, 6, 31},
                          {64, 7, 0}, {99, 7, 35}, {100, 7, 37}};
    GaugetteTestWatch watch;
    auto ring = PWRGRingView::create({0, 0, 35, 35});
    ring->setOnColor(PWRGColor::pwrg_onColor());
    ring->setOffColor(PWRGColor::pwrg_offColor());
    EXPECT_EQ(ring->imagesDrawn(), 0u) << "no width yet";
    // The width is the last input the ring waits for; setting it draws the whole set at once.
    ring->setRingWidth(4);
    ASSERT_EQ(ring->baseImages().size(), 8u);
    EXPECT_EQ(ring->imagesDrawn(), 8u);
    for (const auto& c : cases) {
        ring->setOnPercentage(c.percent);
        ring->layoutIfNeeded();
        EXPECT_EQ(PWRGRingView::baseImageIndexForPercentage(c.percent), c.image) << c.percent;
        EXPECT_EQ(PWRGRingView::rotationForPercentage(c.percent), c.turn) << c.percent;
        EXPECT_EQ(ring->image(), ring->baseImages()[c.image]) << c.percent;
        // The fixed and the turned copy must show the same image, since their overlapping arcs
        // together make up the percentage.
        EXPECT_EQ(ring->rotatedImage()->image(), ring->baseImages()[c.image]);
        // One percent of turn is 3.6 degrees, so 35 is 126 degrees. Checking both a (cosine) and b
        // (sine) fixes the angle; either one alone would fit two angles.
        ui::AffineTransform expected = ui::AffineTransform::rotation(c.turn * 2 * ui::kPi / 100);
        EXPECT_NEAR(ring->rotatedImage()->transform().b, expected.b, 1e-12) << c.percent;
        EXPECT_NEAR(ring->rotatedImage()->transform().a, expected.a, 1e-12) << c.percent;
    }
    EXPECT_EQ(ring->imagesDrawn(), 8u) << "showing percentages draws nothing";
    // A percentage above the range is stored as 100.
    ring->setOnPercentage(250);
    EXPECT_EQ(ring->onPercentage(), 100);
    ring->setOffColor(ui::Color::redColor());
    EXPECT_EQ(ring->imagesDrawn(), 16u) << "a new colour draws the eight again";

    // The 64 % image: on colour at 3 o'clock (25 %), off colour at 9 o'clock (75 %).
    const auto& image = *ring->baseImages()[7];
    // Points are multiplied by the scale to find pixels. With a ring 4 points wide in a 35-point
    // square, 2 points in from an edge is the middle of the stroke, and 17.5 is the vertical
    // centre.
    double s = image.scale();
    ui::Pixel right = image.pixelAt(int((35 - 2) * s), int(17.5 * s));
    ui::Pixel left = image.pixelAt(int(2 * s), int(17.5 * s));
    EXPECT_EQ(right.g, uint8_t(std::lround(PWRGColor::pwrg_onColor().green * 255)));
    EXPECT_EQ(right.a, 255);
    EXPECT_EQ(left.r, 255) << "the new off colour";
    EXPECT_EQ(ring->baseImages()[0]->pixelAt(int(33 * s), int(17.5 * s)).r, 255) << "0 % is all off";
}

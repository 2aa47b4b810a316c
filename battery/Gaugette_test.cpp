/*
 * Runs the battery alert from the launch notification to its dismissal, with a recording host in
 * place of the shell. Each test sets up a watch with the battery and demo settings it needs, then
 * a stage that owns host and provider, and launches through the notification centre as the glance
 * would. The checks read the host's recorded calls, the labels in the glance and the shared
 * power-reserve state. That state outlives a single test, so the stage resets it before and after.
 */
#include <Merrow/MRLSShutdownForEcoMode.h>
#include <Merrow/PowerReserve.h>
#include <Services/UserNotificationAlertCenter.h>
#include <UI/Button.h>
#include <UI/Label.h>
#include <UI/TouchInjector.h>
#include <UI/Window.h>
#include <battery/CellhubAlertViewController.h>
#include <battery/Gaugette.h>
#include <battery/PWRGContentView.h>
#include <battery/PWRGGlanceTableViewController.h>
#include <battery/PWRGShutDownActionSliderView.h>
#include <battery/testing/GaugetteTestWatch.h>
#include <Merrow/MUISPresentPowerReserveConfirmationAlert.h>
#include <gtest/gtest.h>

namespace {
// The shell's alert host as the provider sees it: it shows what it is asked to, in a window.
struct HostRecorder : MUISAlertProviderDelegate {
    // Requests in order of arrival; the strong pointers keep a dismissed alert alive for
    // comparison.
    std::vector<std::pair<std::string, std::shared_ptr<ui::ViewController>>> calls;
    std::shared_ptr<ui::Window> window;
    void alertProviderRequestActivate(MUISAlertProvider&, const std::shared_ptr<ui::ViewController>& c, bool) override
    {
        calls.push_back({"activate", c});
        // Every activation gets a new window, so after a second launch this is the window of the
        // newer alert.
        window = ui::Window::createOnMainScreen();
        window->setRootViewController(c);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    void alertProviderRequestDeactivate(MUISAlertProvider&, const std::shared_ptr<ui::ViewController>& c, bool) override
    {
        calls.push_back({"deactivate", c});
        if (window)
            window->setHidden(true);
    }
};

// Must be made after the watch and go before it, since it keeps a reference to it.
struct ProviderStage {
    explicit ProviderStage(GaugetteTestWatch& w) : watch(w)
    {
        merrow::PowerReserve::shared().resetForTesting();
        services::UserNotificationAlertCenter::setShared(nullptr);
        provider = Gaugette::create();
        // The provider keeps only a weak pointer, so the stage's host member is what keeps the
        // host alive.
        provider->setAlertProviderDelegate(host);
    }
    ~ProviderStage()
    {
        // A test may have dropped the host, and without a launch there is no window.
        if (host && host->window)
            host->window->setHidden(true);
        merrow::PowerReserve::shared().resetForTesting();
    }
    void launch()
    {
        core::NotificationCenter::defaultCenter()->post(gaugette::KPRFCellhubLaunchNotification);
        // The observer is registered on the main queue, so the alert is looked for only after the
        // queue has settled.
        watch.settle();
    }
    // Needs an earlier launch that has not been dismissed: cellhubVC() is null otherwise.
    PWRGContentView& content() { return *provider->cellhubVC()->batteryGlanceViewController()->contentView(); }
    // The wearer slides the power-reserve knob 0.7 of the way.
    void slidePowerReserve()
    {
        auto& slider = *content().powerReserveSliderView();
        // The touch lands 5 inside the knob's left limit, and the end is measured from there, so
        // the knob's travel is exactly 0.7 of what is available: with a travel of 100 the touch
        // moves by 70.
        double start = slider.knobMinimumX() + 5;
        double end = start + 0.7 * slider.availableTravel();
        slider.handleSlide({ui::GestureRecognizerState::Began, start, 0});
        slider.handleSlide({ui::GestureRecognizerState::Changed, end, 0});
        slider.handleSlide({ui::GestureRecognizerState::Ended, end, 0});
        watch.settle();
    }

    GaugetteTestWatch& watch;
    std::shared_ptr<HostRecorder> host = std::make_shared<HostRecorder>();
    std::shared_ptr<Gaugette> provider;
};
}

// Launches twice, so that the dismissal can be checked against the newer alert and not just any
// alert.
TEST(Gaugette, LaunchActivatesANewAlertAndDoneDeactivatesExactlyIt)
{
    GaugetteTestWatch watch;
    ProviderStage stage(watch);
    stage.launch();
    ASSERT_EQ(stage.host->calls.size(), 1u);
    auto first = stage.provider->cellhubVC();
    ASSERT_TRUE(first);
    EXPECT_EQ(stage.host->calls[0].second, first);
    EXPECT_EQ(first->alertServiceName(), std::optional<std::string>("com.tamber.KeloSettings.alert"));
    EXPECT_EQ(first->priority(), MUISAlertViewController::kDefaultPriority);
    EXPECT_EQ(first->view()->backgroundColor(), ui::Color::blackColor());

    stage.launch();   // a second launch replaces the stored alert
    auto second = stage.provider->cellhubVC();
    EXPECT_NE(second, first);
    ASSERT_EQ(stage.host->calls.size(), 2u);

    // Made after the second launch because that launch replaced the host's window; content()
    // likewise leads to the second alert.
    ui::TouchInjector touches(stage.host->window);
    auto& done = *stage.content().doneButton();
    // The centre is in the button's own coordinates and has to be converted before the tap.
    touches.tap(done.convertPointToView(done.bounds().center(), nullptr));
    watch.time.advance(0.2);
    ASSERT_EQ(stage.host->calls.size(), 3u);
    EXPECT_EQ(stage.host->calls[2].first, "deactivate");
    EXPECT_EQ(stage.host->calls[2].second, second) << "the alert reports itself though Done passes nothing";
    // Dismissal also clears the provider's pointer, while second still holds the alert for the
    // comparison above.
    EXPECT_EQ(stage.provider->cellhubVC(), nullptr);
}

TEST(Gaugette, WithoutAHostNothingIsActivated)
{
    GaugetteTestWatch watch;
    ProviderStage stage(watch);
    // Drops the only strong pointer to the host, so the provider's weak one is empty at launch.
    stage.host.reset();
    stage.launch();
    EXPECT_TRUE(stage.provider->cellhubVC()) << "the alert is made, nobody shows it";
    // The argument refers to the very member that the call clears, and the call must cope with
    // that without a host too.
    stage.provider->dismissAlertController(stage.provider->cellhubVC());
    EXPECT_EQ(stage.provider->cellhubVC(), nullptr);
}

// Of the four combinations only a confirmed answer outside demo mode enters power reserve; in demo
// mode the question is still asked, but confirming it has no effect.
TEST(Gaugette, PowerReserveConfirmationByStoreDemoMode)
{
    struct Case {
        bool confirm;
        bool demo;
        bool entered;
    };
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    for (const auto& c : cases) {
        // A new watch and stage for each case, so no power-reserve request or alert carries over
        // to the next one.
        GaugetteTestWatch watch({.storeDemo = c.demo});
        ProviderStage stage(watch);
        stage.launch();
        stage.slidePowerReserve();
        auto alert = services::UserNotificationAlertCenter::shared()->frontAlert();
        ASSERT_TRUE(alert) << "the confirmation is asked";
        EXPECT_EQ(alert->header(), kMUISPowerReserveConfirmationTitle);
        // Alternate is the answer that confirms, Default the one that declines.
        alert->answer(c.confirm ? services::UserNotificationResponse::Alternate : services::UserNotificationResponse::Default);
        EXPECT_FALSE(merrow::PowerReserve::shared().isInPowerReserve()) << "the completion runs on the main queue";
        watch.settle();   // the answer handed the completion to the main queue
        EXPECT_EQ(merrow::PowerReserve::shared().isInPowerReserve(), c.entered) << "confirm " << c.confirm << " demo " << c.demo;
        if (c.entered) {
            auto requests = merrow::PowerReserve::shared().requests();
            // Exactly one request, marked as made by the user.
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_TRUE(requests[0].find(kMRLSEcoModeUserShutdownKey)->boolValue());
        }
        // Holds in all four cases, whether or not power reserve was entered.
        EXPECT_DOUBLE_EQ(stage.content().powerReserveSliderView()->knobPosition(), 0) << "the knob is back at once";
    }
}

// Gives both watches the same battery, 30 percent on a charger, so the differences in text and
// slider come from demo mode alone.
TEST(Gaugette, StoreDemoShowsEightySevenPercentOnBattery)
{
    GaugetteTestWatch watch({.storeDemo = true, .batteryPercent = 30, .charger = true});
    ProviderStage stage(watch);
    stage.launch();
    // Demo mode hides both real inputs: 87 replaces 30, and the charger is ignored, which also
    // leaves the slider enabled.
    EXPECT_EQ(stage.content().percentageLabel()->text(), "87%");
    EXPECT_EQ(stage.content().chargeStatusLabel()->text(), "Battery Remaining");
    EXPECT_EQ(stage.content().batteryState(), 1);
    EXPECT_TRUE(stage.content().powerReserveSliderView()->isEnabled());

    GaugetteTestWatch real({.batteryPercent = 30, .charger = true});
    ProviderStage other(real);
    other.launch();
    EXPECT_EQ(other.content().percentageLabel()->text(), "30%");
    EXPECT_EQ(other.content().chargeStatusLabel()->text(), "Charging");
    // On a charger outside demo mode the slider is disabled.
    EXPECT_FALSE(other.content().powerReserveSliderView()->isEnabled());
    // The level is a fraction here, so 1.0 is the 100% expected below; still on the charger, a
    // full battery reads "Charged" instead of "Charging".
    ui::Device::current()->setBattery(1.0f, true);
    real.settle();
    EXPECT_EQ(other.content().chargeStatusLabel()->text(), "Charged") << "the battery notifications reach the glance";
    EXPECT_EQ(other.content().percentageLabel()->text(), "100%");
}

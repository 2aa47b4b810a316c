/*
 * Drives the alert host directly, with a stub provider and an alert that counts its appearances. A
 * stage gives each case a visible glance window that holds the key, so a test can follow the key
 * window to the alert and back. The first test covers activation and deactivation, the second the
 * crown and the backlight.
 */
#include <Core/VirtualClock.h>
#include <Merrow/MUISAlertViewController.h>
#include <UI/Application.h>
#include <UI/Screen.h>
#include <gtest/gtest.h>
#include <sim/shellhost/AlertHost.h>

namespace {
// The tests call the host's delegate methods themselves, so this only has to exist as an argument
// and its delegate stays unset. The weak pointer means that a provider would not keep its host
// alive.
struct Provider : MUISAlertProvider {
    std::weak_ptr<MUISAlertProviderDelegate> delegate;
    std::shared_ptr<MUISAlertProviderDelegate> alertProviderDelegate() const override { return delegate.lock(); }
    void setAlertProviderDelegate(std::weak_ptr<MUISAlertProviderDelegate> d) override { delegate = std::move(d); }
};

// crownDismisses is the answer the host gets when it asks about the crown. The appearance
// overrides run the base version first, so the base class still does its own work, and then count.
struct Alert : MUISAlertViewController {
    bool crownDismisses = true;
    int appeared = 0;
    int disappeared = 0;
    std::string className() const override { return "TestAlert"; }
    bool allowsCrownButtonDismissal() const override { return crownDismisses; }
    void viewDidAppear(bool animated) override
    {
        MUISAlertViewController::viewDidAppear(animated);
        ++appeared;
    }
    void viewDidDisappear(bool animated) override
    {
        MUISAlertViewController::viewDidDisappear(animated);
        ++disappeared;
    }
};

// The constructor body runs after the members are built, so virtual time is in place before the
// first window is made. Members are destroyed in reverse order, so time also outlives the host and
// the glance.
struct HostStage {
    HostStage()
    {
        // The application is shared by the whole process: without the reset, a key window from an
        // earlier stage could carry over into this one.
        ui::Application::resetShared();
        glance = ui::Window::createOnMainScreen();
        glance->makeKeyAndVisible();
    }
    ~HostStage() { glance->setHidden(true); }
    core::VirtualTime time;
    std::shared_ptr<ui::Window> glance;
    std::shared_ptr<AlertHost> host = AlertHost::create();
    Provider provider;
};
}

TEST(AlertHost, ActivationShowsAboveTheGlanceAndDeactivationGivesTheKeyBack)
{
    HostStage stage;
    auto alert = std::make_shared<Alert>();
    stage.host->alertProviderRequestActivate(stage.provider, alert, true);
    ASSERT_TRUE(stage.host->alertWindow());
    EXPECT_TRUE(stage.host->alertWindow()->isVisible());
    EXPECT_GT(stage.host->alertWindow()->windowLevel(), stage.glance->windowLevel());
    EXPECT_EQ(ui::Application::shared()->keyWindow(), stage.host->alertWindow());
    EXPECT_TRUE(alert->isActivated());
    EXPECT_EQ(alert->appeared, 1);
    EXPECT_TRUE(alert->hasBeenDisplayed());

    // This alert was never activated, so the request must neither take down the shown one nor add
    // an event.
    auto other = std::make_shared<Alert>();
    stage.host->alertProviderRequestDeactivate(stage.provider, other, true);
    EXPECT_EQ(stage.host->shownController(), alert) << "only the shown controller is taken down";

    stage.host->alertProviderRequestDeactivate(stage.provider, alert, true);
    EXPECT_FALSE(stage.host->alertWindow()->isVisible());
    EXPECT_FALSE(alert->isActivated());
    EXPECT_EQ(alert->disappeared, 1);
    EXPECT_EQ(ui::Application::shared()->keyWindow(), stage.glance);
    // Two events, not three: the ignored request for the other alert left no trace.
    ASSERT_EQ(stage.host->events().size(), 2u);
    EXPECT_EQ(stage.host->events()[0].ifDictionary()->find("event")->stringValue(), "activated");
    EXPECT_EQ(stage.host->events()[1].ifDictionary()->find("alert")->stringValue(), "TestAlert");
}

TEST(AlertHost, CrownPressAsksTheAlertAndBacklightOffWarnsIt)
{
    // Each pass needs a fresh stage, because a refused crown press leaves its alert shown.
    for (bool dismisses : {true, false}) {
        HostStage stage;
        auto alert = std::make_shared<Alert>();
        alert->crownDismisses = dismisses;
        EXPECT_FALSE(stage.host->crownPressed()) << "nothing shown: the press is not taken";
        stage.host->alertProviderRequestActivate(stage.provider, alert, true);
        EXPECT_TRUE(stage.host->crownPressed());
        // Holds both ways: with true the controller must be gone, with false it must still be
        // there. The press is taken in both cases.
        EXPECT_EQ(stage.host->shownController() == nullptr, dismisses);
        EXPECT_EQ(stage.host->events().back().ifDictionary()->find("event")->stringValue(),
                  dismisses ? "crownDismissed" : "crownRefused");
    }
    HostStage stage;
    auto alert = std::make_shared<Alert>();
    stage.host->alertProviderRequestActivate(stage.provider, alert, true);
    // The alert is asked directly, since the host passes the warning on and does not take it down.
    stage.host->backlightTurnedOff();
    EXPECT_TRUE(alert->hiddenByBacklightTimeout());
}

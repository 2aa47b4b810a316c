/*
 * Tests an alert from end to end: a worker thread creates it and blocks for the answer while the
 * main thread runs the presenter, taps a button and checks what the worker got. The loop repeats
 * this for the default and the alternate button, each time with its own center, presenter and app
 * window.
 */
#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <Hardware/DeviceIdentity.h>
#include <UI/Application.h>
#include <UI/Screen.h>
#include <UI/TouchInjector.h>
#include <Zestor/ZUICUserNotificationAlertPresenter.h>
#include <gtest/gtest.h>
#include <thread>

using services::UserNotificationAlert;
using services::UserNotificationAlertCenter;
using services::UserNotificationResponse;

TEST(UserNotificationAlertPresenter, ShowsTheBlockedCallersAlertAndATapAnswersIt)
{
    struct Case {
        size_t button;
        UserNotificationResponse response;
    };
    for (auto c : {Case{0, UserNotificationResponse::Default}, Case{1, UserNotificationResponse::Alternate}}) {
        core::VirtualTime time;
        auto appWindow = ui::Window::createOnMainScreen();
        // Made key before the alert shows, so the presenter has a window to give the touches back
        // to.
        appWindow->makeKeyAndVisible();
        auto center = UserNotificationAlertCenter::create();
        auto presenter = ZUICUserNotificationAlertPresenter::install(center);

        std::optional<UserNotificationResponse> got;
        // waitForResponse blocks its thread, while the presenter needs the main queue to run; on
        // one thread the answer could not arrive.
        std::thread worker([&] {
            core::MutableDictionary o;
            o.set(UserNotificationAlert::kHeaderKey, "Skip the suite?");
            o.set(UserNotificationAlert::kDefaultButtonKey, "Cancel");
            o.set(UserNotificationAlert::kAlternateButtonKey, "Skip");
            got = center->createAlert(o.build(), 0, 0, nullptr)->waitForResponse();
        });
        // Waits for the alert to reach the center before the main loop is run for the screen.
        ASSERT_TRUE(center->waitForAlert(core::Deadline::after(10)));
        // The screen follows on the main queue; the loop bound is a safety limit.
        for (int i = 0; i < 1000 && !presenter->shownAlert(); ++i)
            core::RunLoop::main()->runFor(0.001);
        ASSERT_TRUE(presenter->shownAlert());
        auto window = presenter->window();
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_GT(window->windowLevel(), ui::Window::kLevelAlert);
        EXPECT_EQ(ui::Application::shared()->keyWindow(), window) << "the wearer's touches go to the alert";
        auto buttons = presenter->buttons();
        // No other button was set, so there are two: index 0 is "Cancel", index 1 is "Skip".
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[1]->currentTitle(), "Skip");

        // The middle of the button in the window's coordinates is where the touch goes.
        ui::Rect r = buttons[c.button]->convertRectToView(buttons[c.button]->bounds(), nullptr);
        ui::TouchInjector touches(window);
        touches.down({r.x() + r.width() / 2, r.y() + r.height() / 2});
        touches.up();
        // Joining first makes sure that the worker has finished writing got before it is read.
        worker.join();
        EXPECT_EQ(got, c.response);

        time.advance(0);   // the screen hears the answer
        EXPECT_FALSE(presenter->shownAlert());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(ui::Application::shared()->keyWindow(), appWindow) << "the app's window takes them again";
        // The presenter goes while its center still exists, so its destructor takes the callbacks
        // off it before the next round.
        presenter.reset();
        ui::Application::resetShared();
    }
}

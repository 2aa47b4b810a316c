/*
 * Checks the alert controller together with its background, the background view and the blur
 * factory. Most cases build an AlertFixture, which puts a background view inside an alert and
 * counts the notifications posted for that alert; they then change the provider, show or hide the
 * window and compare counts. The edge cases sit in a table of named functions, and the other tests
 * cover the constructors, the display flags and the suppression hook. The fixture resets the
 * shared application and blur factory when it goes, so one case does not see the state of the one
 * before.
 */
#include <Core/NotificationCenter.h>
#include <Merrow/MUISAlertBackgroundView.h>
#include <Merrow/MUISAlertViewController.h>
#include <UI/Application.h>
#include <UI/Image.h>
#include <UI/Window.h>
#include <Zestor/ZUICBlurViewFactory.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// A provider that counts how often it is asked and answers a picture only when it has one.
class CountingProvider : public MUISAlertBackgroundProvider {
public:
    std::shared_ptr<ui::Image> picture;
    int imageAsks = 0;
    std::shared_ptr<ui::Image> image() override
    {
        // Counted before answering, so an ask that gets no picture counts too; the caching case
        // depends on that.
        ++imageAsks;
        return picture;
    }
    std::shared_ptr<ui::View> view() override { return {}; }
};

// Black and white columns, each 4 pixels wide. A row of 40 pixels holds exactly five black and
// white pairs, so each row starts in the same phase and the stripes line up vertically. Pixel (20,
// 20) is index 820, and 820 / 4 = 205 is odd, so it is white and lies right beside a black column.
std::shared_ptr<ui::Image> stripes()
{
    std::vector<uint32_t> px(40 * 40);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = (i / 4) % 2 ? 0xFFFFFFFF : 0xFF000000;
    return std::make_shared<ui::Image>(40, 40, 2.0, std::move(px));
}

// An alert in a window with a background view inside its view, and a count of the change notifications.
struct AlertFixture {
    std::shared_ptr<MUISAlertViewController> alert = std::make_shared<MUISAlertViewController>();
    std::shared_ptr<MUISAlertBackgroundView> backgroundView;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 184, 224});
    int posts = 0;
    std::shared_ptr<core::NotificationCenter::Token> token;

    // Asking for the view here loads it without showing it, so cases can test an alert that has a
    // view but has never appeared. The observer is bound to this alert, so notifications from
    // another alert leave the count alone.
    AlertFixture()
    {
        backgroundView = std::make_shared<MUISAlertBackgroundView>(alert->view()->bounds());
        alert->view()->addSubview(backgroundView);
        token = core::NotificationCenter::defaultCenter()->addObserver(
            MUISAlertViewControllerBackgroundDidChangeNotification, alert, {}, [this](const core::Notification&) { ++posts; });
    }
    // The observer captures this fixture by pointer, so it has to be removed before the fixture's
    // memory goes.
    ~AlertFixture()
    {
        core::NotificationCenter::defaultCenter()->removeObserver(token);
        ui::Application::resetShared();
        ZUICBlurViewFactory::resetSharedFactory();
    }
    void show()
    {
        window->setRootViewController(alert);
        window->makeKeyAndVisible();
    }
    // Hiding the window is how the cases make the alert disappear; viewDidDisappear then runs and
    // updates its flags.
    void hide() { window->setHidden(true); }
};

}

TEST(MUISAlertViewController, EdgeCases)
{
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // Each entry builds its own objects, so the entries do not depend on their order. An ASSERT
    // that fails leaves just its own function, and the loop goes on with the next entry.
    const Case cases[] = {
        {"the same provider twice posts once",
         [] {
             AlertFixture f;
             auto provider = std::make_shared<CountingProvider>();
             f.alert->background()->setBackgroundProvider(provider);
             // The same object again is no change, so the count stays at 1; the new provider
             // object below raises it to 2.
             f.alert->background()->setBackgroundProvider(provider);
             EXPECT_EQ(f.posts, 1);
             f.alert->background()->setBackgroundProvider(std::make_shared<CountingProvider>());
             EXPECT_EQ(f.posts, 2);
         }},
        {"a background view outside the posting alert ignores it",
         [] {
             AlertFixture f;
             auto outside = std::make_shared<MUISAlertBackgroundView>(ui::Rect{0, 0, 50, 50});
             auto provider = std::make_shared<CountingProvider>();
             provider->picture = stripes();
             // The window is never shown in this case, so the inner view can get its image through
             // the change notification alone, not through a move to a window.
             f.alert->background()->setBackgroundProvider(provider);
             EXPECT_EQ(outside->background(), nullptr);
             EXPECT_EQ(outside->backgroundView()->image(), nullptr);
             EXPECT_EQ(f.backgroundView->background(), f.alert->background());
             ASSERT_NE(f.backgroundView->backgroundView()->image(), nullptr);
             // Shown blurred: the stripes' hard edges are softened.
             auto shown = f.backgroundView->backgroundView()->image();
             // Column 20 is the first white one after a black column, so a blur has to mix in
             // black and change the pixel.
             EXPECT_NE(shown->pixelAt(20, 20), provider->picture->pixelAt(20, 20));
         }},
        {"a provider without an image leaves the view empty and is asked again",
         [] {
             AlertFixture f;
             auto provider = std::make_shared<CountingProvider>();
             f.alert->background()->setBackgroundProvider(provider);
             EXPECT_EQ(f.backgroundView->backgroundView()->image(), nullptr);
             // Setting the provider may already have asked for the image, so the later counts are
             // measured from here and not from zero.
             int asked = provider->imageAsks;
             EXPECT_EQ(f.alert->background()->image(), nullptr);
             // An empty answer is not kept: with no picture the next call has to ask the provider
             // again.
             EXPECT_EQ(provider->imageAsks, asked + 1);
             provider->picture = stripes();
             EXPECT_EQ(f.alert->background()->image(), provider->picture);
             // The first of these two calls asks and gets the picture, the second is served from
             // the cache. Together with the empty answer above that makes two asks, hence asked +
             // 2.
             EXPECT_EQ(f.alert->background()->image(), provider->picture);
             EXPECT_EQ(provider->imageAsks, asked + 2);   // cached once answered
         }},
        {"the backlight hides only a shown alert, and disappearing gives the alpha back",
         [] {
             AlertFixture f;
             // viewHasDisappeared starts as YES, so the call returns early and the alpha stays 1.
             f.alert->willBeDismissedByBacklight();   // never shown
             EXPECT_EQ(f.alert->view()->alpha(), 1);
             EXPECT_FALSE(f.alert->hiddenByBacklightTimeout());
             f.show();
             EXPECT_TRUE(f.alert->hasBeenDisplayed());
             f.alert->willBeDismissedByBacklight();
             EXPECT_EQ(f.alert->view()->alpha(), 0);
             // Disappearing is the step that puts the alpha back to 1 and clears the flag, so the
             // alert is ready to be shown again.
             f.hide();
             EXPECT_EQ(f.alert->view()->alpha(), 1);
             EXPECT_FALSE(f.alert->hiddenByBacklightTimeout());
             f.alert->willBeDismissedByBacklight();   // after it disappeared
             EXPECT_EQ(f.alert->view()->alpha(), 1);
         }},
        {"button dismissal writes the stop flag for button 2 only, whatever the event",
         [] {
             // An alert on the stack is enough here, as nothing in this case needs a shared owner.
             MUISAlertViewController alert;
             // A null flag pointer must be accepted; the answer does not depend on it.
             EXPECT_TRUE(alert.allowsButtonDismissal(2, 0, nullptr));
             for (int64_t event : {0, 1, 4, 99}) {
                 // The flag is preset to the opposite of the expected value before each call, NO
                 // for button 2 and YES for button 1, so a call that wrote nothing would fail.
                 bool flag = false;
                 EXPECT_TRUE(alert.allowsButtonDismissal(2, event, &flag));
                 EXPECT_TRUE(flag) << event;
                 flag = true;
                 EXPECT_TRUE(alert.allowsButtonDismissal(1, event, &flag));
                 EXPECT_FALSE(flag) << event;
             }
             // The short overload writes to the alert's own flag. Button 2 sets it and button 3
             // clears it again, so the flag reflects the latest question only.
             alert.allowsButtonDismissal(2, 3);
             EXPECT_TRUE(alert.stopButtonHandler());
             alert.allowsButtonDismissal(3, 3);
             EXPECT_FALSE(alert.stopButtonHandler());
         }},
        {"descriptions carry only the fields that differ from the defaults",
         [] {
             auto plain = std::make_shared<MUISAlertViewController>();
             std::string text = plain->description();
             EXPECT_EQ(text.rfind("<MUISAlertViewController: 0x", 0), 0u) << text;
             // The expected ending is 17 characters long. Comparing exactly the tail shows that no
             // optional field follows isActivated in a default alert.
             EXPECT_EQ(text.substr(text.size() - 17), "; isActivated=NO>") << text;
             // All three fields differ from their defaults here, which also pins their order:
             // activation first, then the service name, then the touches.
             auto named = std::make_shared<MUISAlertViewController>(7u, std::optional<std::string>("battery"));
             named->setConsumeAllTouches(false);
             named->setActivated(true);
             text = named->description();
             EXPECT_NE(text.find("; isActivated=YES; alertServiceName=battery; consumeAllTouches=NO>"), std::string::npos)
                 << text;
         }},
        {"a background view that already shows an image does not look for its alert but still posts the move",
         [] {
             AlertFixture f;
             auto provider = std::make_shared<CountingProvider>();
             provider->picture = stripes();
             f.alert->background()->setBackgroundProvider(provider);
             // The background applied before the move is remembered, so that the test can tell it
             // was left in place.
             auto applied = f.backgroundView->background();
             int asked = provider->imageAsks;
             int moves = 0;
             auto token = core::NotificationCenter::defaultCenter()->addObserver(
                 ZUICBlurViewSourceDidMoveToWindowNotification, f.backgroundView, {},
                 [&](const core::Notification&) { ++moves; });
             f.alert->background()->backgroundDidChange();   // drops the cache without telling the view again
             // Switching the observation off and on must not apply the background by itself; a
             // second ask would break the asked + 1 expected below.
             f.backgroundView->setObservesBackgroundChanges(false);
             f.backgroundView->setObservesBackgroundChanges(true);
             // The move into the window posts its notification even though the view already has an
             // image and keeps its background.
             f.show();
             EXPECT_EQ(moves, 1);
             EXPECT_EQ(f.backgroundView->background(), applied);
             EXPECT_EQ(provider->imageAsks, asked + 1);   // only the change notification's apply asked
             core::NotificationCenter::defaultCenter()->removeObserver(token);
         }},
        {"a background view with no alert among its responders applies an empty background on a move",
         [] {
             auto factory = ZUICBlurViewFactory::sharedFactory();
             auto window = ui::Window::create({0, 0, 100, 100});
             auto view = std::make_shared<MUISAlertBackgroundView>(ui::Rect{0, 0, 100, 100});
             auto blur = factory->blurViewWithSource(view, {0, 0, 10, 10});
             // Taken after the blur view exists and before the move, so that the increase checked
             // below comes from the move.
             unsigned refreshes = blur->refreshCount();
             window->addSubview(view);
             EXPECT_EQ(view->backgroundView()->image(), nullptr);
             // The view sits directly in the window, so there is no alert controller to find and
             // the background stays empty.
             EXPECT_EQ(view->background(), nullptr);
             EXPECT_EQ(view->alertViewController(), nullptr);
             // The view is the blur's source: although it has no image, its blur views must be
             // invalidated and refreshed, so that they do not keep an old picture.
             EXPECT_GE(factory->invalidationCount(view.get()), 1u);
             EXPECT_GT(blur->refreshCount(), refreshes);
             EXPECT_EQ(blur->image(), nullptr);
             // No fixture is used here, so the case resets the shared factory itself.
             ZUICBlurViewFactory::resetSharedFactory();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// The table checks that each constructor ends in the same defaults apart from priority and service
// name. The second part follows one alert through showing, activation and deactivation.
TEST(MUISAlertViewController, InitializersAndLifeCycle)
{
    struct Case {
        std::shared_ptr<MUISAlertViewController> alert;
        uint32_t priority;
        std::optional<std::string> service;
    };
    const Case cases[] = {
        {std::make_shared<MUISAlertViewController>(), 200, std::nullopt},
        {std::make_shared<MUISAlertViewController>(std::string("svc")), 200, "svc"},
        {std::make_shared<MUISAlertViewController>(5u), 5, std::nullopt},
        {std::make_shared<MUISAlertViewController>(6u, std::optional<std::string>("b")), 6, "b"},
        {std::make_shared<MUISAlertViewController>(MUISAlertViewController::PrivatePriority{9}), 9, std::nullopt},
        {std::make_shared<MUISAlertViewController>(MUISAlertViewController::PrivatePriority{9}, "p"), 9, "p"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.alert->priority(), c.priority);
        EXPECT_EQ(c.alert->alertServiceName(), c.service);
        EXPECT_TRUE(c.alert->consumeAllTouches());
        EXPECT_TRUE(c.alert->viewHasDisappeared());
        EXPECT_FALSE(c.alert->hasBeenDisplayed());
        ASSERT_NE(c.alert->background(), nullptr);
    }

    AlertFixture f;
    f.show();
    EXPECT_TRUE(f.alert->hasBeenDisplayed());
    EXPECT_FALSE(f.alert->viewHasDisappeared());
    EXPECT_TRUE(f.alert->view()->layer()->allowsGroupOpacity());
    // Activating leaves hasBeenDisplayed as it was; deactivating clears it although the alert is
    // still on screen.
    f.alert->setActivated(true);
    EXPECT_TRUE(f.alert->hasBeenDisplayed());
    f.alert->setActivated(false);
    EXPECT_FALSE(f.alert->hasBeenDisplayed());
    // The platter argument is ignored, so null will do. The fixture's background view is found as
    // a direct subview, while the new alert on the next line has no loaded view and answers empty.
    EXPECT_EQ(f.alert->backgroundSourceForAlertPlatterView(nullptr), f.backgroundView);
    EXPECT_EQ(std::make_shared<MUISAlertViewController>()->backgroundSourceForAlertPlatterView(nullptr), nullptr);

    // The background's handler holds the alert weakly: a background outliving its alert posts nothing.
    auto background = f.alert->background();
    f.token.reset();
    {
        // The alert dies at the end of this block, while the copied pointer keeps its background
        // and the change handler alive.
        auto gone = std::make_shared<MUISAlertViewController>();
        background = gone->background();
    }
    // No expectation follows: the handler has to find its cell gone and return without touching
    // the destroyed alert.
    background->backgroundDidChange();
}

TEST(MUISAlertViewController, SuppressionCallsItsHookOnChangesOnly)
{
    class Counting : public MUISAlertViewController {
    public:
        int changes = 0;
        void suppressionStateDidChange() override { ++changes; }
        std::string className() const override { return "Counting"; }
    };
    // Suppression starts as NO, so the first call changes nothing. NO to YES counts one, the
    // repeated YES none, and YES to NO the second.
    Counting alert;
    alert.setSuppressed(false);
    alert.setSuppressed(true);
    alert.setSuppressed(true);
    alert.setSuppressed(false);
    EXPECT_EQ(alert.changes, 2);
    // The base class builds the text, but the name comes from the overridden className().
    EXPECT_EQ(alert.description().rfind("<Counting: ", 0), 0u);
    EXPECT_EQ(MUISAlertAutoDismissAfterBacklightOffTimeout, 30.0);
}

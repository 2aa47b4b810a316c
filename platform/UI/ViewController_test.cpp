/*
 * Checks the order in which view controllers hear loading and appearance calls as a window shows
 * them, a navigation controller pushes and pops them and one presents another, then when the
 * navigation bar is visible. In the first test Screen1 objects append their calls to one shared
 * log, which is compared and cleared between steps. The second test also goes by pixels, counting
 * the lit ones in a snapshot's top strip. Both tests reset the shared Application before building
 * anything, so key window state does not carry over between them.
 */
#include <UI/Application.h>
#include <UI/Image.h>
#include <UI/Label.h>
#include <UI/NavigationController.h>
#include <UI/Window.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ui;

namespace {
// The log is borrowed and has to outlive the screens writing to it; the test declares it before
// the controllers, so it is destroyed after them.
class Screen1 : public ViewController {
public:
    Screen1(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void viewDidLoad() override { m_log->push_back(m_name + " loaded"); }
    void viewWillAppear(bool) override { m_log->push_back(m_name + " will appear"); }
    void viewDidAppear(bool) override { m_log->push_back(m_name + " did appear"); }
    void viewWillDisappear(bool) override { m_log->push_back(m_name + " will disappear"); }
    void viewDidDisappear(bool) override { m_log->push_back(m_name + " did disappear"); }
    // Differs from the base class's false, so a true answer from the navigation controller shows
    // that it asked its screen.
    bool prefersStatusBarHidden() const override { return true; }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

using Log = std::vector<std::string>;
}

TEST(ViewControllers, AppearanceFollowsWindowPresentationAndNavigation)
{
    Application::resetShared();
    Log log;
    auto main = std::make_shared<Screen1>("main", &log);
    auto nav = std::make_shared<NavigationController>(main);
    auto window = Window::create({0, 0, 184, 224});
    window->setRootViewController(nav);
    // Setting the root loads the view even though the window is still hidden; the appearance calls
    // wait until it is shown.
    EXPECT_EQ(log, (Log{"main loaded"}));
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Application::shared()->keyWindow(), window);
    EXPECT_EQ(log, (Log{"main loaded", "main will appear", "main did appear"}));
    EXPECT_TRUE(nav->prefersStatusBarHidden());

    log.clear();
    auto history = std::make_shared<Screen1>("history", &log);
    nav->pushViewController(history, true);
    // Both "will" calls come before either "did" call, with the leaving screen first in each pair.
    // The new screen's view is made on first use, so its load comes ahead of them all.
    EXPECT_EQ(log, (Log{"history loaded", "main will disappear", "history will appear", "main did disappear",
                        "history did appear"}));
    EXPECT_EQ(history->navigationController(), nav.get());
    EXPECT_EQ(history->view()->windowPointer(), window.get());

    log.clear();
    EXPECT_EQ(nav->popViewController(true), history);
    EXPECT_EQ(log, (Log{"history will disappear", "main will appear", "history did disappear", "main did appear"}));
    EXPECT_EQ(nav->popViewController(true), nullptr);   // the root stays

    log.clear();
    auto alert = std::make_shared<Screen1>("alert", &log);
    bool presented = false, dismissed = false;
    // The flag is read right after the call, so the completion has to run before
    // presentViewController returns, even with animated set to true.
    main->presentViewController(alert, true, [&] { presented = true; });
    EXPECT_TRUE(presented);
    EXPECT_EQ(main->presentedViewController(), alert);
    EXPECT_EQ(alert->presentingViewController(), main);
    // The presented view hangs directly from the window, not from the presenter's view.
    EXPECT_EQ(alert->view()->superviewPointer(), window.get());
    alert->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(alert->view()->superviewPointer(), nullptr);
    // The presenter stays silent throughout: being covered by a presented controller sends it no
    // disappear or appear calls.
    EXPECT_EQ(log, (Log{"alert loaded", "alert will appear", "alert did appear", "alert will disappear",
                        "alert did disappear"}));
    // Dismissing when nothing is presented still completes.
    dismissed = false;
    main->dismissViewController(false, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    Application::resetShared();
}

namespace {
class Titled : public ViewController {
public:
    explicit Titled(std::string title) { setTitle(std::move(title)); }
};

// Lit pixels (any channel above 60) of the shot within the rectangle (points).
int litPixels(const Image& shot, const Rect& r)
{
    int lit = 0;
    // The rectangle is in points and the image in pixels, so both ends are multiplied by the
    // scale. At scale 2 a strip 184 points wide covers pixel columns 0 to 367, the upper end being
    // exclusive.
    const double s = shot.scale();
    for (int y = int(r.minY() * s); y < int(r.maxY() * s); ++y)
        for (int x = int(r.minX() * s); x < int(r.maxX() * s); ++x) {
            Pixel p = shot.pixelAt(x, y);
            // The comparison adds 0 or 1; a pixel whose channels are all exactly 60 still counts
            // as dark.
            lit += (p.r > 60 || p.g > 60 || p.b > 60);
        }
    return lit;
}
}

TEST(ViewControllers, TheNavigationBarShowsTheTopScreensTitle)
{
    Application::resetShared();
    auto main = std::make_shared<Titled>("Diagnostics");
    auto nav = std::make_shared<NavigationController>(main);
    auto window = Window::create({0, 0, 184, 224});
    // The title is drawn in the tint colour, whose red of 252 is well above the threshold of 60 in
    // litPixels.
    window->setTintColor(Color(252 / 255.0, 61 / 255.0, 57 / 255.0, 1));
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto bar = nav->navigationBar();
    ASSERT_TRUE(bar);
    const Rect strip{0, 0, 184, Application::shared()->statusBarHeight()};
    EXPECT_TRUE(bar->isHidden()) << "the root screen keeps the whole screen";
    EXPECT_EQ(nav->navigationBarHeight(), 0);

    auto history = std::make_shared<Titled>("History");
    nav->pushViewController(history, false);
    EXPECT_EQ(bar->title(), "History");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_DOUBLE_EQ(nav->navigationBarHeight(), Application::shared()->statusBarHeight());
    auto shot = window->snapshot();
    ASSERT_TRUE(shot);
    EXPECT_GT(litPixels(*shot, strip), 40) << "the title is drawn";
    EXPECT_EQ(bar->titleLabel()->textColor(), window->tintColor());
    EXPECT_EQ(window->subviews().empty() ? nullptr : nav->view()->subviews().back(), bar) << "the bar is on top";
    nav->popViewController(false);
    EXPECT_TRUE(bar->isHidden());

    nav->pushViewController(std::make_shared<Titled>(""), false);
    EXPECT_TRUE(bar->isHidden()) << "a screen without a title shows no bar";
    EXPECT_EQ(nav->navigationBarHeight(), 0);
    nav->popViewController(false);
    // This screen has a title and would show the bar by itself, so the hidden bar below is due to
    // setNavigationBarHidden alone.
    nav->pushViewController(history, false);
    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(bar->isHidden());
    shot = window->snapshot();
    // With the bar gone the same strip is wholly dark, which also shows that the pixels counted
    // earlier came from the bar and not from the screen beneath it.
    EXPECT_EQ(litPixels(*shot, strip), 0);
}

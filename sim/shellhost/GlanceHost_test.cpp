/*
 * Plays injected touches on the face and glance windows under virtual time and checks when the
 * glance appears, how often it is made and which appearance calls it gets. The stage builds a
 * screen, a face window and a host whose factory counts its calls. One test runs through the whole
 * sequence, so each step depends on the state the last one left.
 */
#include <Core/VirtualClock.h>
#include <UI/Screen.h>
#include <UI/TouchInjector.h>
#include <gtest/gtest.h>
#include <sim/shellhost/GlanceHost.h>

namespace {
// Records calls in order. loadView still runs the base version, because the controller needs a
// view; viewDidAppear is not recorded, so it is absent from the expected lists.
struct Glance : ui::ViewController {
    std::vector<std::string> calls;
    void loadView() override
    {
        calls.push_back("loadView");
        ui::ViewController::loadView();
    }
    void viewWillAppear(bool) override { calls.push_back("viewWillAppear"); }
    void viewWillDisappear(bool) override { calls.push_back("viewWillDisappear"); }
    void viewDidDisappear(bool) override { calls.push_back("viewDidDisappear"); }
};

struct HostStage {
    HostStage()
    {
        // The screen must be set before any window is created on it.
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::kRegularSize, 2));
        face = ui::Window::createOnMainScreen();
        face->setRootViewController(std::make_shared<ui::ViewController>());
        face->makeKeyAndVisible();
        // The factory captures this, so a stage must stay where it was built and not be copied or
        // moved.
        host = GlanceHost::create([this] {
            ++made;
            glance = std::make_shared<Glance>();
            return glance;
        }, face);
    }
    ~HostStage() { ui::Screen::setMainScreen(nullptr); }
    // Drags along x = 92 for 0.3 seconds, then advances the clock so that anything still pending
    // can finish before the checks.
    void swipe(const std::shared_ptr<ui::Window>& window, double fromY, double toY)
    {
        ui::TouchInjector touches(window);
        touches.drag({92, fromY}, {92, toY}, 0.3);
        time.advance(0.5);
    }
    core::VirtualTime time;
    std::shared_ptr<ui::Window> face;
    std::shared_ptr<GlanceHost> host;
    std::shared_ptr<Glance> glance;
    int made = 0;
};
}

TEST(GlanceHost, SwipesShowAndHideTheGlanceWithItsAppearanceCalls)
{
    HostStage stage;
    // Travels 80 points, twice the required distance, so only the starting place can be what
    // refuses it.
    stage.swipe(stage.face, 120, 40);
    EXPECT_FALSE(stage.host->isGlanceVisible()) << "a swipe must start at the bottom edge";
    stage.swipe(stage.face, 222, 120);
    ASSERT_TRUE(stage.host->isGlanceVisible());
    EXPECT_EQ(stage.glance->calls, (std::vector<std::string>{"loadView", "viewWillAppear"}));
    stage.swipe(stage.host->glanceWindow(), 100, 200);
    EXPECT_TRUE(stage.host->isGlanceVisible()) << "a swipe down must start at the top";
    // Starts 5 points from the top, inside the 30 point zone, and travels 115.
    stage.swipe(stage.host->glanceWindow(), 5, 120);
    EXPECT_FALSE(stage.host->isGlanceVisible());
    stage.swipe(stage.face, 222, 120);
    EXPECT_TRUE(stage.host->crownPressed());
    EXPECT_FALSE(stage.host->crownPressed()) << "nothing to hide";
    EXPECT_EQ(stage.made, 1) << "the controller is made once";
    // loadView appears once although the glance was shown twice: the second showing reuses the
    // loaded view.
    EXPECT_EQ(stage.glance->calls,
              (std::vector<std::string>{"loadView", "viewWillAppear", "viewWillDisappear", "viewDidDisappear",
                                        "viewWillAppear", "viewWillDisappear", "viewDidDisappear"}));
    EXPECT_EQ(stage.host->events(), (std::vector<std::string>{"shown", "hidden", "shown", "hidden"}));
}

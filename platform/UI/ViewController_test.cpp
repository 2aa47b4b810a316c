#include <UI/Application.h>
#include <UI/NavigationController.h>
#include <UI/Window.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ui;

namespace {
class Screen1 : public ViewController {
public:
    Screen1(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void viewDidLoad() override { m_log->push_back(m_name + " loaded"); }
    void viewWillAppear(bool) override { m_log->push_back(m_name + " will appear"); }
    void viewDidAppear(bool) override { m_log->push_back(m_name + " did appear"); }
    void viewWillDisappear(bool) override { m_log->push_back(m_name + " will disappear"); }
    void viewDidDisappear(bool) override { m_log->push_back(m_name + " did disappear"); }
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
    EXPECT_EQ(log, (Log{"main loaded"}));
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Application::shared()->keyWindow(), window);
    EXPECT_EQ(log, (Log{"main loaded", "main will appear", "main did appear"}));
    EXPECT_TRUE(nav->prefersStatusBarHidden());

    log.clear();
    auto history = std::make_shared<Screen1>("history", &log);
    nav->pushViewController(history, true);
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
    main->presentViewController(alert, true, [&] { presented = true; });
    EXPECT_TRUE(presented);
    EXPECT_EQ(main->presentedViewController(), alert);
    EXPECT_EQ(alert->presentingViewController(), main);
    EXPECT_EQ(alert->view()->superviewPointer(), window.get());
    alert->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(alert->view()->superviewPointer(), nullptr);
    EXPECT_EQ(log, (Log{"alert loaded", "alert will appear", "alert did appear", "alert will disappear",
                        "alert did disappear"}));
    // Dismissing when nothing is presented still completes.
    dismissed = false;
    main->dismissViewController(false, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    Application::resetShared();
}

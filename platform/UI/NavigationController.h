// platform/UI/NavigationController.h
#pragma once
#include <UI/NavigationBar.h>
#include <UI/ViewController.h>
#include <memory>
#include <vector>

namespace ui {

// A stack of controllers of which the top one's view fills the container's view. Pushing and popping move the
// appearance calls from one to the other. Transitions are not animated: they finish before the call returns.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = {});

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    std::shared_ptr<ViewController> popViewController(bool animated);   // empty when only the root is left
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

    // The bar shows the title of a screen pushed on the root over the status bar's strip (the root screen keeps
    // the whole screen for its own content); a screen without a title shows none.
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    const std::shared_ptr<NavigationBar>& navigationBar() const { return m_bar; }
    // How far from the top the bar covers the screen: 0 while it shows nothing.
    double navigationBarHeight() const;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    bool prefersStatusBarHidden() const override;
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;

private:
    void show(const std::shared_ptr<ViewController>& incoming, const std::shared_ptr<ViewController>& outgoing,
              bool animated);
    void updateBar();

    std::vector<std::shared_ptr<ViewController>> m_stack;
    bool m_barHidden = false;
    std::shared_ptr<NavigationBar> m_bar;
};

}

// platform/UI/ViewController.h
#pragma once
#include <UI/Responder.h>
#include <UI/View.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class LayoutGuide;
class NavigationController;
class Window;

// Interface orientations (bit masks for the supported set; the values for the preferred one).
namespace InterfaceOrientation {
constexpr int Portrait = 1;
constexpr int PortraitUpsideDown = 2;
constexpr int LandscapeLeft = 4;
constexpr int LandscapeRight = 3;
}
namespace InterfaceOrientationMask {
constexpr int Portrait = 1 << InterfaceOrientation::Portrait;   // 2
constexpr int PortraitUpsideDown = 1 << InterfaceOrientation::PortraitUpsideDown;
constexpr int LandscapeLeft = 1 << InterfaceOrientation::LandscapeLeft;
constexpr int LandscapeRight = 1 << InterfaceOrientation::LandscapeRight;
constexpr int All = Portrait | PortraitUpsideDown | LandscapeLeft | LandscapeRight;
}

// Owns one screenful of views. The view is made on first use (loadView, then viewDidLoad). Appearance calls
// (viewWillAppear ... viewDidDisappear) follow the view entering and leaving a visible window, and are passed to
// child controllers. Presenting puts another controller's view over this one's until it is dismissed.
class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;

    // The root view: loaded on first access.
    const std::shared_ptr<View>& view();
    std::shared_ptr<View> viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);
    void loadViewIfNeeded() { view(); }
    virtual void loadView();   // default: a plain view of the main screen's bounds
    virtual void viewDidLoad() {}

    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // The constraint pass of the root view; the default runs the root view's own updateConstraints.
    virtual void updateViewConstraints();
    virtual void didReceiveMemoryWarning() {}

    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string title) { m_title = std::move(title); }

    // The edges of the screen area no bar covers, for constraints: the top guide's bottom and the bottom guide's
    // top. This toolkit draws no status bar, so they lie on the root view's top and bottom edges. Added to the
    // root view on first use.
    std::shared_ptr<LayoutGuide> topLayoutGuide();
    std::shared_ptr<LayoutGuide> bottomLayoutGuide();

    // Presentation answers.
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual bool shouldAutorotate() const { return true; }
    virtual int supportedInterfaceOrientations() const { return InterfaceOrientationMask::Portrait; }
    virtual int preferredInterfaceOrientationForPresentation() const { return InterfaceOrientation::Portrait; }

    // Containment
    std::shared_ptr<ViewController> parentViewController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    NavigationController* navigationController() const;

    // Presentation: the presented controller's view covers the presenting one's window until dismissed.
    // Completions run once the transition is over (at once: transitions are not animated).
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> presentingViewController() const;

    // Appearance bookkeeping (used by windows and containers).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isAppearing() const { return m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing; }
    void setHostWindow(Window* window) { m_hostWindow = window; }
    Window* hostWindow() const;

    Responder* nextResponder() const override;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    std::shared_ptr<View> m_view;
    std::shared_ptr<LayoutGuide> m_topLayoutGuide;
    std::shared_ptr<LayoutGuide> m_bottomLayoutGuide;
    std::string m_title;
    ViewController* m_parent = nullptr;   // non-owning; cleared by the parent
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<ViewController> m_presented;
    ViewController* m_presenting = nullptr;   // non-owning; cleared on dismissal
    Window* m_hostWindow = nullptr;           // non-owning; cleared by the window
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
};

}

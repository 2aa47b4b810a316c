/*
 * Keeps a stack of screens as child controllers and shows the view of the last one under a title
 * bar. A push, a pop or a new list edits the stack first and then calls show(), which swaps the
 * views, sends the appearance calls and refreshes the bar. That order matters because the bar
 * takes its title from the stack. Until the view is loaded only the stack and the child links
 * change, and viewDidLoad() later puts the current top in place. Questions about the status bar
 * and rotation go to the top screen.
 */
#include <UI/Application.h>
#include <UI/NavigationController.h>
#include <algorithm>

namespace ui {

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    if (root) {
        m_stack.push_back(root);
        addChildViewController(root);
    }
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (presentedViewController())
        return presentedViewController();
    return top;
}

void NavigationController::viewDidLoad()
{
    if (auto top = topViewController()) {
        top->view()->setFrame(view()->bounds());
        top->view()->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        view()->addSubview(top->view());
    }
    m_bar = std::make_shared<NavigationBar>();
    m_bar->setAutoresizingMask(Autoresizing::FlexibleWidth);
    view()->addSubview(m_bar);
    updateBar();
}

void NavigationController::viewWillLayoutSubviews()
{
    updateBar();   // a screen may change its title after it was shown
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    (void)animated;
    m_barHidden = hidden;
    updateBar();
}

double NavigationController::navigationBarHeight() const
{
    return m_bar && !m_bar->isHidden() ? m_bar->frame().height() : 0;
}

void NavigationController::updateBar()
{
    // Calls may come before there is a bar, such as setNavigationBarHidden() on a new controller.
    // The flag is kept and takes effect in the call that ends viewDidLoad().
    if (!m_bar || !isViewLoaded())
        return;
    // The root screen shows its own content from the top of the screen; the screens pushed on it are titled.
    auto top = m_stack.size() > 1 ? topViewController() : nullptr;
    const std::string title = top ? top->title() : std::string();
    m_bar->setTitle(title);
    const Rect frame{0, 0, view()->bounds().width(), Application::shared()->statusBarHeight()};
    // Frame, hidden flag and front position are written only when they differ, so a layout pass
    // with nothing new leaves the bar untouched.
    if (m_bar->frame() != frame)
        m_bar->setFrame(frame);
    if (m_bar->isHidden() != (m_barHidden || title.empty()))
        m_bar->setHidden(m_barHidden || title.empty());
    if (view()->subviews().empty() || view()->subviews().back() != m_bar)
        view()->bringSubviewToFront(m_bar);
}

void NavigationController::show(const std::shared_ptr<ViewController>& incoming,
                                const std::shared_ptr<ViewController>& outgoing, bool animated)
{
    if (!isViewLoaded())
        return;   // the top one is put in place when the view loads
    bool visible = isAppearing();
    // When both sides are the same screen, as when setViewControllers() keeps the top, no view
    // moves and no appearance call is sent, but the bar is still refreshed.
    bool swap = incoming != outgoing;
    if (incoming && swap) {
        incoming->view()->setFrame(view()->bounds());
        incoming->view()->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    }
    // Both hear "will" before either hears "did", as the two screens change places.
    if (visible && swap) {
        if (outgoing)
            outgoing->beginAppearanceTransition(false, animated);
        if (incoming)
            incoming->beginAppearanceTransition(true, animated);
    }
    if (outgoing && swap && outgoing->isViewLoaded())
        outgoing->viewIfLoaded()->removeFromSuperview();
    if (incoming && swap)
        view()->addSubview(incoming->view());
    // The incoming view was just added above the bar, so the bar has to be brought to the front
    // again.
    updateBar();
    if (visible && swap) {
        if (outgoing)
            outgoing->endAppearanceTransition();
        if (incoming)
            incoming->endAppearanceTransition();
    }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    // A screen can be in the stack only once; pushing it again, or pushing null, changes nothing.
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    auto outgoing = topViewController();
    m_stack.push_back(controller);
    addChildViewController(controller);
    show(controller, outgoing, animated);
    controller->didMoveToParentViewController(this);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2)
        return {};
    auto outgoing = m_stack.back();
    // The stack is cut before show() so that topViewController() gives the screen below. The local
    // pointer keeps the popped screen alive for the calls that follow and for the caller.
    m_stack.pop_back();
    outgoing->willMoveToParentViewController(nullptr);
    show(topViewController(), outgoing, animated);
    outgoing->removeFromParentViewController();
    return outgoing;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    std::vector<std::shared_ptr<ViewController>> popped;
    if (m_stack.size() < 2)
        return popped;
    auto outgoing = m_stack.back();
    // From {root, a, b} this returns {a, b}, lowest first. Only b, the old top, takes part in the
    // swap in show().
    popped.assign(m_stack.begin() + 1, m_stack.end());
    m_stack.resize(1);
    show(topViewController(), outgoing, animated);
    for (auto& c : popped)
        c->removeFromParentViewController();
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    auto outgoing = topViewController();
    // Screens found in both lists stay children. This has to run before the move below, which
    // replaces the old stack.
    for (auto& c : m_stack)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end())
            c->removeFromParentViewController();
    m_stack = std::move(controllers);
    for (auto& c : m_stack)
        addChildViewController(c);
    show(topViewController(), outgoing, animated);
}


bool NavigationController::prefersStatusBarHidden() const
{
    auto top = topViewController();
    return top ? top->prefersStatusBarHidden() : false;
}

bool NavigationController::shouldAutorotate() const
{
    // With an empty stack there is no screen to ask: rotation is allowed, but the next method then
    // offers portrait alone.
    auto top = topViewController();
    return top ? top->shouldAutorotate() : true;
}

int NavigationController::supportedInterfaceOrientations() const
{
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : InterfaceOrientationMask::Portrait;
}

}

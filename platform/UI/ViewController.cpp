/*
 * Loads a controller's view on first use, links controllers into parent/child trees and
 * presentation chains, and passes appearance changes down to children. Ownership runs one way: a
 * parent holds its children and a presenter holds what it presents, while the links back are raw
 * pointers that must be cleared when either side lets go. Appearance changes come in pairs, a
 * begin before the view enters or leaves the window and an end after it, and the stored appearance
 * state drops repeated calls.
 */
#include <UI/NavigationController.h>
#include <UI/Screen.h>
#include <UI/ViewController.h>
#include <UI/LayoutGuide.h>
#include <UI/Window.h>
#include <algorithm>

namespace ui {

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // Children, the presented controller and the view may be held elsewhere and outlive this
    // object, so their raw pointers back to it are cleared here.
    for (auto& child : m_children)
        child->m_parent = nullptr;
    if (m_presented)
        m_presented->m_presenting = nullptr;
    // The view may have been handed to another controller since; that controller's link is left
    // alone.
    if (m_view && m_view->viewController() == this)
        m_view->setViewController(nullptr);
}

const std::shared_ptr<View>& ViewController::view()
{
    // An override of loadView must call setView before it uses view(): while m_view is null,
    // view() would call loadView again. If the override sets nothing, a plain screen-sized view is
    // used. viewDidLoad runs with m_view set, so it can call view() freely.
    if (!m_view) {
        loadView();
        if (!m_view)
            setView(std::make_shared<View>(Screen::mainScreen()->bounds()));
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    if (m_view && m_view->viewController() == this)
        m_view->setViewController(nullptr);
    m_view = std::move(view);
    if (m_view)
        m_view->setViewController(this);
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::mainScreen()->bounds())); }

std::shared_ptr<LayoutGuide> ViewController::topLayoutGuide()
{
    if (!m_topLayoutGuide) {
        // The guide is stored before view() is called, because that call may run viewDidLoad, and
        // a request for the guide from there must find this one rather than make a second.
        m_topLayoutGuide = LayoutGuide::createPinned(
            [](const View& owner) { return Rect{0, 0, owner.bounds().size.width, 0}; }, "topLayoutGuide");
        view()->addLayoutGuide(m_topLayoutGuide);
    }
    return m_topLayoutGuide;
}

std::shared_ptr<LayoutGuide> ViewController::bottomLayoutGuide()
{
    if (!m_bottomLayoutGuide) {
        m_bottomLayoutGuide = LayoutGuide::createPinned(
            [](const View& owner) {
                // A zero-height strip on the bottom edge: an owner 200 wide and 300 high gives {0,
                // 300, 200, 0}.
                return Rect{0, owner.bounds().size.height, owner.bounds().size.width, 0};
            },
            "bottomLayoutGuide");
        view()->addLayoutGuide(m_bottomLayoutGuide);
    }
    return m_bottomLayoutGuide;
}

void ViewController::updateViewConstraints()
{
    // Does nothing before the view is loaded, and does not load it.
    if (m_view)
        m_view->updateConstraints();
}

std::shared_ptr<ViewController> ViewController::parentViewController() const
{
    if (!m_parent)
        return {};
    // The lock yields an empty pointer when no shared_ptr owns the parent, for example while it is
    // still being constructed.
    return std::static_pointer_cast<ViewController>(m_parent->weak_from_this().lock());
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child)
{
    if (!child || child.get() == this || child->m_parent == this)
        return;
    // Leaving the old parent first keeps the child in one list of children at a time.
    // willMoveToParentViewController runs before the new link exists;
    // didMoveToParentViewController is not called here.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    m_children.push_back(child);
    child->m_parent = this;
}

void ViewController::removeFromParentViewController()
{
    ViewController* parent = m_parent;
    if (!parent)
        return;
    auto& siblings = parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // The parent's list may hold the last reference to this controller. Keeping a copy stops the
    // erase from destroying it before the remaining lines have run.
    std::shared_ptr<ViewController> keep;
    if (it != siblings.end()) {
        keep = *it;
        siblings.erase(it);
    }
    m_parent = nullptr;
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller does not find itself, and the
    // nearest one wins.
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* nav = dynamic_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

Window* ViewController::hostWindow() const
{
    if (m_hostWindow)
        return m_hostWindow;
    return m_view ? m_view->windowPointer() : nullptr;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // Only a repeat in the same direction is dropped. A transition can still be reversed midway,
    // from Appearing to Disappearing.
    if (appearing && (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared))
        return;
    if (!appearing && (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared))
        return;
    m_appearanceAnimated = animated;
    // Loads the view if needed, so that viewDidLoad comes before viewWillAppear.
    view();
    if (appearing) {
        m_appearance = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Iterates over a copy, since the callbacks may add or remove children. Children whose view is
    // not loaded or not inside this view are skipped.
    for (auto& child : std::vector<std::shared_ptr<ViewController>>(m_children))
        if (child->isViewLoaded() && child->viewIfLoaded()->isDescendantOfView(m_view.get()))
            child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    // Children left out of the begin step are in no transition, so for them this call returns at
    // once.
    for (auto& child : std::vector<std::shared_ptr<ViewController>>(m_children))
        child->endAppearanceTransition();
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    if (!m_presenting)
        return {};
    return std::static_pointer_cast<ViewController>(m_presenting->weak_from_this().lock());
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion)
{
    // One presentation at a time per controller; presenting from a controller that already presents goes to the
    // top of its chain, as a wearer would see it.
    if (!controller || controller.get() == this || controller->m_presenting)
        return;
    if (m_presented) {
        m_presented->presentViewController(controller, animated, std::move(completion));
        return;
    }
    Window* window = hostWindow();
    // Both links are set before view() is called, so a viewDidLoad run by it can already see its
    // presenter. Without a window only the links and the loaded view result, and the completion
    // still runs.
    m_presented = controller;
    controller->m_presenting = this;
    auto presentedView = controller->view();
    bool visible = window && window->isVisible();
    if (window) {
        presentedView->setFrame(window->bounds());
        if (visible)
            controller->beginAppearanceTransition(true, animated);
        window->addSubview(presentedView);
        if (visible)
            controller->endAppearanceTransition();
    }
    if (completion)
        completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // Dismissing a presented controller's own chain: the presenter of the top one dismisses it.
    ViewController* presenter = m_presented ? this : m_presenting;
    // Given A presenting B presenting C, a call on B removes C and keeps B, and a call on C also
    // removes C. A call on A removes C, then B.
    if (!presenter || !presenter->m_presented) {
        if (completion)
            completion();
        return;
    }
    // This copy keeps the presented controller alive after the presenter's reference is reset,
    // which matters when it is the very object this method was called on.
    auto presented = presenter->m_presented;
    if (presented->m_presented)
        presented->dismissViewController(animated);
    // Read once, so that the begin and end calls below stay paired.
    bool visible = presented->isAppearing();
    if (visible)
        presented->beginAppearanceTransition(false, animated);
    if (presented->isViewLoaded())
        presented->viewIfLoaded()->removeFromSuperview();
    if (visible)
        presented->endAppearanceTransition();
    presented->m_presenting = nullptr;
    presenter->m_presented.reset();
    if (completion)
        completion();
}

Responder* ViewController::nextResponder() const
{
    // The root view passes events to its controller, so the chain continues at that view's
    // superview; going back to the view itself would loop.
    if (m_view && m_view->superviewPointer())
        return m_view->superviewPointer();
    return m_parent;
}

}

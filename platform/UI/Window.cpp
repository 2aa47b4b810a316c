/*
 * Keeps a window's visibility in step with its root controller's appearance calls, the
 * Application's record of windows and the system's record of the front window. Showing runs
 * through setHidden(false), then makeKeyWindow, then the claim to the front; hiding drops the key
 * and front flags again. Swapping the root controller of a visible window wraps each view change
 * in an appearance transition. A window must be owned by a shared_ptr before it is made key.
 */
#include <UI/Application.h>
#include <UI/Image.h>
#include <UI/Renderer.h>
#include <UI/Screen.h>
#include <UI/TouchWearer.h>
#include <UI/ViewController.h>
#include <UI/Screenshots.h>
#include <UI/Window.h>

#include <System/FrontWindow.h>

namespace ui {

Window::Window(const Rect& frame) : View(frame)
{
    // Uses the base setter so that starting hidden is not announced as a change of visibility.
    View::setHidden(true);
}

Window::~Window()
{
    // The window's address is its identity in the front window record, so it is withdrawn before
    // the memory can be reused.
    if (m_isFront)
        sys::FrontWindow::shared()->windowDidHide(reinterpret_cast<uintptr_t>(this));
    // The controller is shared and may outlive the window, while its host pointer is a plain one
    // that would dangle.
    if (m_rootViewController)
        m_rootViewController->setHostWindow(nullptr);
}

std::shared_ptr<Window> Window::create(const Rect& frame) { return std::make_shared<Window>(frame); }

std::shared_ptr<Window> Window::createOnMainScreen() { return create(Screen::mainScreen()->bounds()); }

std::shared_ptr<Screen> Window::screen() const { return m_screen ? m_screen : Screen::mainScreen(); }

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (m_rootViewController == controller)
        return;
    // Read once, so that each begin below gets its matching end even if a callback shows or hides
    // the window midway.
    bool visible = isVisible();
    if (m_rootViewController) {
        // Begun while the old view is still in the window and ended after its removal, so the
        // controller hears "will" before and "did" after the change.
        if (visible)
            m_rootViewController->beginAppearanceTransition(false, false);
        m_rootViewController->view()->removeFromSuperview();
        if (visible)
            m_rootViewController->endAppearanceTransition();
        m_rootViewController->setHostWindow(nullptr);
    }
    m_rootViewController = std::move(controller);
    if (m_rootViewController) {
        m_rootViewController->setHostWindow(this);
        // May load the view here, even for a hidden window, so viewDidLoad runs before the
        // appearance calls below.
        auto view = m_rootViewController->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        if (visible)
            m_rootViewController->beginAppearanceTransition(true, false);
        addSubview(view);
        if (visible)
            m_rootViewController->endAppearanceTransition();
    }
}

void Window::setHidden(bool hidden)
{
    // A repeated call stops here, so controllers and the Application hear only real changes.
    if (hidden == isHidden())
        return;
    if (m_rootViewController)
        m_rootViewController->beginAppearanceTransition(!hidden, false);
    View::setHidden(hidden);
    // Gives null for a window no shared_ptr owns; the Application is then not told, but the rest
    // still runs.
    auto self = std::static_pointer_cast<Window>(weak_from_this().lock());
    if (self)
        Application::shared()->windowVisibilityChanged(self, !hidden);
    if (hidden)
        m_isKey = false;
    if (hidden && m_isFront) {
        m_isFront = false;
        sys::FrontWindow::shared()->windowDidHide(reinterpret_cast<uintptr_t>(this));
    }
    if (m_rootViewController)
        m_rootViewController->endAppearanceTransition();
}

void Window::makeKeyWindow()
{
    // Throws std::bad_weak_ptr if no shared_ptr owns the window, unlike the lock in setHidden.
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    Application::shared()->windowBecameKey(self);
    becomeKeyWindow();
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
    // The last process to show a key window is in front: the wearer's touches come here now.
    m_isFront = true;
    sys::FrontWindow::shared()->windowDidBecomeKeyAndVisible(reinterpret_cast<uintptr_t>(this));
    TouchWearer::install();
    Screenshots::shared().attachToMainRunLoop();
}

std::shared_ptr<Responder> Window::firstResponder() const
{
    auto responder = Responder::currentFirstResponder();
    if (responder.get() == this)
        return responder;
    // A first responder that is neither this window nor a view, such as a controller, fails the
    // cast and gives null.
    auto view = std::dynamic_pointer_cast<View>(responder);
    return view && view->windowPointer() == this ? responder : nullptr;
}

std::shared_ptr<Image> Window::snapshot()
{
    // Settles pending layout first, so the image shows current frames.
    layoutIfNeeded();
    return Renderer::renderView(*this, screen()->scale());
}

}

/*
 * Shows and hides the glance window in answer to vertical swipes and the crown. Both pan
 * recognizers use this object as delegate: gestureRecognizerShouldBegin checks where the swipe
 * started and which way it goes, and swiped checks how far it went once it ends. showGlance and
 * hideGlance then move the key between the two windows and log the change.
 */
#include <UI/PanGestureRecognizer.h>
#include <UI/Touch.h>
#include <sim/shellhost/GlanceHost.h>

GlanceHost::GlanceHost(MakeController make, std::shared_ptr<ui::Window> faceWindow)
    : m_make(std::move(make)), m_faceWindow(std::move(faceWindow))
{
}

std::shared_ptr<GlanceHost> GlanceHost::create(MakeController make, std::shared_ptr<ui::Window> faceWindow)
{
    // The gesture is installed after construction because shared_from_this needs an owning
    // shared_ptr, which does not exist yet inside the constructor.
    auto host = std::make_shared<GlanceHost>(std::move(make), std::move(faceWindow));
    host->installFaceGesture();
    return host;
}

void GlanceHost::installFaceGesture()
{
    // The host owns the recognizer, so a strong capture in its action would keep both alive for
    // good.
    std::weak_ptr<GlanceHost> weak = shared_from_this();
    m_swipeUp = ui::PanGestureRecognizer::create();
    m_swipeUp->setAllowedAxes(ui::PanAxes::Vertical);
    m_swipeUp->setDelegate(weak);
    m_swipeUp->addTarget(weak, [weak](ui::GestureRecognizer& r) {
        if (auto s = weak.lock())
            s->swiped(r, true);
    });
    m_faceWindow->addGestureRecognizer(m_swipeUp);
}

bool GlanceHost::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    if (recognizer.trackedTouches().empty())
        return false;
    auto* window = &recognizer == m_swipeUp.get() ? m_faceWindow.get() : m_glanceWindow.get();
    if (!window)
        return false;
    // Where the finger went down: its place now minus the way it has come.
    ui::Point now = recognizer.trackedTouches().front()->locationInView(window);
    ui::Point moved = pan.translationInView(window);
    // In a face window 200 points high the zone starts at 170. A finger now at 165 that has moved
    // by -10 went down at 175, so the swipe may begin.
    double startY = now.y - moved.y;
    if (&recognizer == m_swipeUp.get())
        return startY >= window->bounds().height() - kEdgeZone && moved.y < 0;
    return startY <= kEdgeZone && moved.y > 0;
}

void GlanceHost::swiped(ui::GestureRecognizer& recognizer, bool up)
{
    // Only a finished swipe counts; one that is cancelled or still moving changes nothing.
    if (recognizer.state() != ui::GestureRecognizerState::Ended)
        return;
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    // This is net travel, negative upwards: -40 shows the glance, -39 does not, and moving back
    // before lifting counts against it.
    double travel = pan.translationInView(nullptr).y;
    if (up && travel <= -kSwipeDistance)
        showGlance();
    else if (!up && travel >= kSwipeDistance)
        hideGlance();
}

void GlanceHost::showGlance()
{
    if (isGlanceVisible())
        return;
    // A factory that returns null is asked again at the next swipe, since nothing was stored.
    if (!m_controller)
        m_controller = m_make();
    if (!m_controller)
        return;
    // Window and recognizer are built on the first showing and then reused, so later showings only
    // make the window visible again.
    if (!m_glanceWindow) {
        m_glanceWindow = ui::Window::createOnMainScreen();
        m_glanceWindow->setWindowLevel(ui::Window::kLevelNormal + 1);
        m_glanceWindow->setBackgroundColor(ui::Color::blackColor());
        m_glanceWindow->setRootViewController(m_controller);
        std::weak_ptr<GlanceHost> weak = shared_from_this();
        m_swipeDown = ui::PanGestureRecognizer::create();
        m_swipeDown->setAllowedAxes(ui::PanAxes::Vertical);
        m_swipeDown->setDelegate(weak);
        m_swipeDown->addTarget(weak, [weak](ui::GestureRecognizer& r) {
            if (auto s = weak.lock())
                s->swiped(r, false);
        });
        m_glanceWindow->addGestureRecognizer(m_swipeDown);
    }
    m_glanceWindow->makeKeyAndVisible();
    m_events.push_back("shown");
}

void GlanceHost::hideGlance()
{
    if (!isGlanceVisible())
        return;
    m_glanceWindow->setHidden(true);
    // The glance is hidden first, then the face gets the key back, so that input goes to the
    // visible window.
    m_faceWindow->makeKeyWindow();
    m_events.push_back("hidden");
}

bool GlanceHost::isGlanceVisible() const
{
    return m_glanceWindow && m_glanceWindow->isVisible();
}

bool GlanceHost::crownPressed()
{
    // False leaves the press to the caller, as there was nothing to hide.
    if (!isGlanceVisible())
        return false;
    hideGlance();
    return true;
}

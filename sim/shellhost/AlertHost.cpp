/*
 * Shows one alert controller at a time in a window of its own and logs what happens to it.
 * Provider requests, crown presses and the backlight all work on m_shown: activation fills it,
 * takeDown empties it, and while it is empty the other calls do nothing. Outcomes go through note,
 * which logs the event before it tells the observer, so an observer that reads events() finds the
 * new entry there.
 */
#include <Hardware/HardwareButtons.h>
#include <Merrow/MUISAlertViewController.h>
#include <UI/Application.h>
#include <sim/shellhost/AlertHost.h>

namespace {
MUISAlertViewController* asAlert(const std::shared_ptr<ui::ViewController>& controller)
{
    // A null controller gives a null result, so callers need no separate check for "nothing
    // shown".
    return dynamic_cast<MUISAlertViewController*>(controller.get());
}
std::string className(const std::shared_ptr<ui::ViewController>& controller)
{
    if (auto* alert = asAlert(controller))
        return alert->className();
    return controller ? "ViewController" : "";
}
}

void AlertHost::note(const std::string& event, const std::shared_ptr<ui::ViewController>& controller)
{
    m_events.push_back(core::Dictionary{{"event", event}, {"alert", className(controller)}});
    if (m_observer)
        m_observer(event);
}

void AlertHost::alertProviderRequestActivate(MUISAlertProvider&, const std::shared_ptr<ui::ViewController>& controller,
                                             bool)
{
    if (!controller)
        return;
    if (m_shown == controller)
        return;
    // The replaced alert gets no "deactivated" event: the log then holds two "activated" entries
    // in a row.
    if (m_shown)
        takeDown();   // one alert at a time: the newer replaces it
    if (!m_window) {
        m_window = ui::Window::createOnMainScreen();
        m_window->setWindowLevel(ui::Window::kLevelAlert);
        m_window->setBackgroundColor(ui::Color::blackColor());
    }
    // The alert window is not recorded as its own predecessor, which would leave takeDown no other
    // window to give the key to.
    auto key = ui::Application::shared()->keyWindow();
    if (key != m_window)
        m_previousKey = key;
    m_shown = controller;
    // Activation is told before the window becomes visible, so the alert is already active when
    // its appearance calls come.
    if (auto* alert = asAlert(controller)) {
        alert->setActivated(true);
        alert->activate();
    }
    m_window->setRootViewController(controller);
    m_window->makeKeyAndVisible();
    note("activated", controller);
}

void AlertHost::takeDown()
{
    // The local copy keeps the controller alive, and m_shown is cleared first so that a
    // deactivation request made from inside deactivate() returns early.
    auto controller = m_shown;
    m_shown.reset();
    if (auto* alert = asAlert(controller)) {
        alert->deactivate();
        alert->setActivated(false);
    }
    if (m_window) {
        m_window->setHidden(true);
        m_window->setRootViewController(nullptr);
    }
    if (auto previous = m_previousKey.lock(); previous && previous->isVisible())
        previous->makeKeyWindow();
}

void AlertHost::alertProviderRequestDeactivate(MUISAlertProvider&, const std::shared_ptr<ui::ViewController>& controller,
                                               bool)
{
    // A late request for an alert that was already replaced or dismissed must not take down the
    // current one.
    if (!controller || controller != m_shown)
        return;
    takeDown();
    note("deactivated", controller);
}

bool AlertHost::crownPressed()
{
    if (!m_shown)
        return false;
    // takeDown clears m_shown, so this copy supplies the class name for the event.
    auto controller = m_shown;
    auto* alert = asAlert(controller);
    // A controller that is not a MUISAlertViewController cannot be asked and counts as refusing.
    // The press is still taken.
    if (!alert || !alert->allowsButtonDismissal(hw::kButtonCrown, hw::kButtonEventPress)) {
        note("crownRefused", controller);
        return true;
    }
    alert->willBeDismissedByButtonPress(hw::kButtonCrown);
    takeDown();
    note("crownDismissed", controller);
    return true;
}

void AlertHost::backlightTurnedOff()
{
    // The alert is only told here. It stays in m_shown until a deactivation or a crown press
    // removes it.
    if (auto* alert = asAlert(m_shown)) {
        alert->willBeDismissedByBacklight();
        note("backlight", m_shown);
    }
}

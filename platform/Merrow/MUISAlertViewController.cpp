/*
 * Keeps the display and dismissal state of a full-screen alert and answers the host's questions
 * about it. The appear and disappear callbacks move hasBeenDisplayed and viewHasDisappeared, and
 * the backlight step relies on the second so that it hides only a view that is on screen. A change
 * of the background comes back through a handler set in the constructor and goes out as a
 * notification with the controller as its object.
 */
#include <Merrow/MUISAlertViewController.h>

#include <Core/Format.h>
#include <Core/NotificationCenter.h>
#include <Merrow/MRLResponderLogger.h>
#include <UI/View.h>

MUISAlertViewController::MUISAlertViewController() : MUISAlertViewController(kDefaultPriority, std::nullopt) {}

MUISAlertViewController::MUISAlertViewController(std::string serviceName)
    : MUISAlertViewController(kDefaultPriority, std::optional<std::string>(std::move(serviceName)))
{
}

MUISAlertViewController::MUISAlertViewController(uint32_t priority) : MUISAlertViewController(priority, std::nullopt) {}

// Just the number is kept, so priority() answers 9 for PrivatePriority{9} and for a plain 9 alike.
MUISAlertViewController::MUISAlertViewController(PrivatePriority priority, std::optional<std::string> serviceName)
    : MUISAlertViewController(priority.value, std::move(serviceName))
{
}

MUISAlertViewController::MUISAlertViewController(uint32_t priority, std::optional<std::string> serviceName)
    : m_priority(priority), m_alertServiceName(std::move(serviceName)), m_background(MUISAlertBackground::create()),
      m_self(std::make_shared<MUISAlertViewController*>(this))
{
    m_consumeAllTouches = true;
    m_viewHasDisappeared = true;
    // weak_from_this() is still empty while the constructor runs, so the handler reaches the
    // controller through the m_self cell instead.
    std::weak_ptr<MUISAlertViewController*> weak = m_self;
    m_background->setDidChangeHandler([weak] {
        if (auto self = weak.lock(); self && *self)
            (*self)->backgroundDidChange();
    });
}

// The cell is emptied before the members go, so a handler that already holds it finds null and not
// a dead controller.
MUISAlertViewController::~MUISAlertViewController()
{
    *m_self = nullptr;
}

std::string MUISAlertViewController::description() const
{
    // Each part brings its own leading "; ", so the suffix follows isActivated directly and may be
    // empty.
    std::string suffix;
    if (m_alertServiceName)
        suffix += core::format("; alertServiceName=%@", *m_alertServiceName);
    if (!m_consumeAllTouches)
        suffix += "; consumeAllTouches=NO";
    return core::format("<%@: %p; isActivated=%s%@>", className(), static_cast<const void*>(this),
                        m_activated ? "YES" : "NO", suffix);
}

void MUISAlertViewController::setActivated(bool activated)
{
    m_activated = activated;
    if (!activated)
        m_hasBeenDisplayed = false;
}

void MUISAlertViewController::setSuppressed(bool suppressed)
{
    if (suppressed == m_suppressed)
        return;
    m_suppressed = suppressed;
    // The flag is stored before the hook runs, so an override that reads isSuppressed() sees the
    // new value.
    suppressionStateDidChange();
}

void MUISAlertViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->layer()->setAllowsGroupOpacity(true);
}

void MUISAlertViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    m_hasBeenDisplayed = true;
    m_viewHasDisappeared = false;
}

void MUISAlertViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    m_viewHasDisappeared = true;
    if (m_hiddenByBacklightTimeout) {
        // viewIfLoaded() avoids loading a view just to reset its alpha.
        if (auto v = viewIfLoaded())
            v->setAlpha(1);
        m_hiddenByBacklightTimeout = false;
    }
}

bool MUISAlertViewController::becomeFirstResponder()
{
    bool result = ui::ViewController::becomeFirstResponder();
    MRL_logResponderSelector("becomeFirstResponder", result, MRLResponderLogTypeBecome);
    return result;
}

bool MUISAlertViewController::resignFirstResponder()
{
    bool result = ui::ViewController::resignFirstResponder();
    MRL_logResponderSelector("resignFirstResponder", result, MRLResponderLogTypeResign);
    return result;
}

bool MUISAlertViewController::allowsButtonDismissal(int64_t button, int64_t eventType, bool* stopButtonHandler)
{
    (void)eventType;
    // The button decides the flag and not the answer: button 3 writes NO and is still allowed when
    // allowsCrownButtonDismissal() says so.
    if (stopButtonHandler)
        *stopButtonHandler = button == 2;
    return allowsCrownButtonDismissal();
}

bool MUISAlertViewController::allowsButtonDismissal(int64_t button, int64_t eventType)
{
    // Each call overwrites the stored flag, including a value given to setStopButtonHandler.
    return allowsButtonDismissal(button, eventType, &m_stopButtonHandler);
}

void MUISAlertViewController::willBeDismissedByBacklight()
{
    // Nothing but viewDidDisappear gives the alpha back, so a view that is not on screen must not
    // be made transparent here.
    if (m_viewHasDisappeared)
        return;
    view()->setAlpha(0);
    m_hiddenByBacklightTimeout = true;
}

void MUISAlertViewController::backgroundDidChange()
{
    // lock() yields an empty object when no shared_ptr owns the controller, where
    // shared_from_this() would throw.
    core::NotificationCenter::defaultCenter()->post(MUISAlertViewControllerBackgroundDidChangeNotification,
                                                    weak_from_this().lock());
}

std::shared_ptr<ui::View> MUISAlertViewController::backgroundSourceForAlertPlatterView(const std::shared_ptr<ui::View>& platterView)
{
    (void)platterView;
    auto loaded = viewIfLoaded();
    if (!loaded)
        return {};
    for (const auto& subview : loaded->subviews())
        if (dynamic_cast<MUISAlertPlatterViewBackgroundSource*>(subview.get()))
            return subview;
    return {};
}

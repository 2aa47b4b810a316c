/*
 * Turns do not disturb on and off by asking the notification settings gateway, and learns the
 * result from a separate observer. A request leaves the stored state alone; the observer's
 * callback changes it and then tells the delegate.
 */
#include <Services/NotificationSettingsGateway.h>
#include <Services/NotificationSettingsState.h>
#include <WristPreferences/WPLogHandles.h>
#include <quicksettings/KPRFGlanceDndModel.h>

std::shared_ptr<KPRFGlanceDndModel> KPRFGlanceDndModel::create()
{
    // The observer takes a shared pointer to the model, which exists only once make_shared has
    // returned, so this cannot move into the constructor.
    auto model = std::make_shared<KPRFGlanceDndModel>();
    model->m_gateway = NotificationSettingsGateway::create();
    model->m_observer = NotificationSettingsObserver::create(
        std::static_pointer_cast<KPRFGlanceDndModel>(model->shared_from_this()), kObserverFeed);
    return model;
}

KPRFGlanceDndModel::~KPRFGlanceDndModel()
{
    if (m_gateway)
        m_gateway->invalidate();
    if (m_observer)
        m_observer->invalidate();
}

void KPRFGlanceDndModel::setDndEnabled(bool enabled)
{
    // Compares with the last reported state, so asking twice before a report arrives sends two
    // requests.
    if (enabled == m_dndEnabled)
        return;
    WPLogHandleForCategory(1).info("###### KPRFGlanceDndModel::setDndEnabled: asking for dnd %s", enabled ? "ON" : "OFF");
    m_gateway->setBehaviorOverrideStatus(enabled ? NotificationSettingsOverrideEnabledUntilTransition
                                                 : NotificationSettingsOverrideDisabledUntilTransition,
                                         kSource);
}

void KPRFGlanceDndModel::observerNoteAlertBehaviorOverridesChanged(NotificationSettingsObserver&, int64_t overrides)
{
    // Every other override value counts as off.
    bool enabled = overrides == NotificationSettingsOverrideEnabledUntilTransition;
    if (enabled == m_dndEnabled)
        return;
    // Stored before the delegate hears of it, so dndEnabled() already gives the new value inside
    // dndChanged().
    m_dndEnabled = enabled;
    WPLogHandleForCategory(1).info("###### KPRFGlanceDndModel: dnd is now %s", enabled ? "ON" : "OFF");
    notifyDelegateOfChange();
}

void KPRFGlanceDndModel::notifyDelegateOfChange()
{
    if (auto d = delegate())
        d->dndChanged();
}

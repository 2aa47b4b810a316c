/*
 * Turns theater mode on and off by saving the ringer and wake gesture states, forcing both, and
 * later putting back what was not changed meanwhile. The saved states and the two updated marks
 * are kept in preferences, while the ignore flags and notification tokens belong to one model.
 * Changes come back as system notifications handled on the main queue, after the method that
 * caused them has returned. The ignore flags use this to tell the model's own writes from someone
 * else's.
 */
#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Core/Preferences.h>
#include <Services/KPSManager.h>
#include <System/NotifyService.h>
#include <quicksettings/KPRFGlanceTheaterModeModel.h>
#include <quicksettings/KPRFQuickdeckKeys.h>

void KPRFGlanceTheaterModeModel::writeStoredValue(const char* domain, const char* key, const char* notification,
                                                  bool value)
{
    auto prefs = core::Preferences::forDomain(domain);
    prefs->setValue(key, value);
    // Posted after synchronizing, so that a listener that reads the preference in response finds
    // the new value.
    if (prefs->synchronize() && notification)
        sys::NotifyService::shared()->post(notification);
    KPSManager::create()->synchronizeUserDefaultsDomain(domain, {key});
}

bool KPRFGlanceTheaterModeModel::readStoredValue(const char* domain, const char* key)
{
    auto prefs = core::Preferences::forDomain(domain);
    // Synchronized before each read because other processes store values in these domains too.
    prefs->synchronize();
    return prefs->boolValue(key);
}

// The setup is done here and not in a constructor, since registering calls shared_from_this(),
// which needs a shared_ptr to own the model already.
std::shared_ptr<KPRFGlanceTheaterModeModel> KPRFGlanceTheaterModeModel::create()
{
    auto model = std::make_shared<KPRFGlanceTheaterModeModel>();
    model->m_muteModel = KPRFGlanceMuteModel::create();
    // Registered before the stored value is read, so a change made between the two steps still
    // brings a handler call that reads it again.
    model->_registerForNotifications();
    model->m_theaterModeEnabled = readStoredValue(KPRFTheaterModeDomain, KPRFTheaterModeEnabledKey);
    // Theater mode may have been left on by an earlier model. This one must then go on watching
    // for changes, with both ignore flags clear because it has no writes of its own to wait for.
    if (model->m_theaterModeEnabled)
        model->_registerForTheatherModeDependentNotifications();
    model->m_confirmationDialogSeen = readStoredValue(KPRFTheaterModeDomain, KPRFTheaterModeConfirmationDialogSeenKey);
    model->m_initialTheaterModeState = model->m_theaterModeEnabled;
    return model;
}

KPRFGlanceTheaterModeModel::~KPRFGlanceTheaterModeModel()
{
    _unregisterForTheatherModeDependentNotifications();
    _unregisterForNotifications();
}

// Binds a system notification to a member function on the main queue. The handler holds the model
// weakly, so a post delivered after the model is gone does nothing. A failed registration gives
// -1, the same value as not registered, so the next register call tries again.
int KPRFGlanceTheaterModeModel::registerName(const char* name, void (KPRFGlanceTheaterModeModel::*handler)())
{
    std::weak_ptr<KPRFGlanceTheaterModeModel> weak =
        std::static_pointer_cast<KPRFGlanceTheaterModeModel>(shared_from_this());
    int token = -1;
    uint32_t status = sys::NotifyService::shared()->registerDispatch(
        name, &token, core::DispatchQueue::main(), [weak, handler](const sys::NotifyPost&) {
            if (auto self = weak.lock())
                ((*self).*handler)();
        });
    return status == sys::NotifyService::kStatusOK ? token : -1;
}

// Takes the token by reference and resets it to -1, which makes a repeated cancel harmless and
// lets the name be registered again.
void KPRFGlanceTheaterModeModel::cancelToken(int& token)
{
    if (token == -1)
        return;
    sys::NotifyService::shared()->cancel(token);
    token = -1;
}

void KPRFGlanceTheaterModeModel::_registerForNotifications()
{
    if (m_theaterModeConfirmationDialogSeenNotifyToken == -1)
        m_theaterModeConfirmationDialogSeenNotifyToken = registerName(
            KPRFTheaterModeConfirmationDialogSeenChanged, &KPRFGlanceTheaterModeModel::theaterModeConfirmationDialogSeenChanged);
}

// The token checks keep a second turn on, or one after create() found theater mode on, from
// registering a handler twice.
void KPRFGlanceTheaterModeModel::_registerForTheatherModeDependentNotifications()
{
    if (m_wakeOnRaiseNotifyToken == -1)
        m_wakeOnRaiseNotifyToken =
            registerName(KPRFActivateWristDisabledNotification, &KPRFGlanceTheaterModeModel::_wakeOnRaiseSettingChanged);
    if (m_ringerNotifyToken == -1)
        m_ringerNotifyToken = registerName(KPRFRingerStateNotification, &KPRFGlanceTheaterModeModel::_ringerStateChanged);
}

void KPRFGlanceTheaterModeModel::_unregisterForNotifications()
{
    cancelToken(m_theaterModeConfirmationDialogSeenNotifyToken);
}

void KPRFGlanceTheaterModeModel::_unregisterForTheatherModeDependentNotifications()
{
    cancelToken(m_wakeOnRaiseNotifyToken);
    cancelToken(m_ringerNotifyToken);
}

bool KPRFGlanceTheaterModeModel::_isMuted() const { return m_muteModel->isMuted(); }
void KPRFGlanceTheaterModeModel::_setMuted(bool muted) { m_muteModel->setMuted(muted); }

// Read from preferences on every call and not cached, as the setting can be changed outside this
// model.
bool KPRFGlanceTheaterModeModel::_isWakeOnRaiseDisabled() const
{
    return readStoredValue(KPRFActivateWristDisabledDomain, KPRFActivateWristDisabledKey);
}

void KPRFGlanceTheaterModeModel::_disableWakeOnRaise(bool disabled)
{
    writeStoredValue(KPRFActivateWristDisabledDomain, KPRFActivateWristDisabledKey,
                     KPRFActivateWristDisabledNotification, disabled);
}

bool KPRFGlanceTheaterModeModel::_silentModePreviouslySetState() const
{
    return readStoredValue(KPRFTheaterModeDomain, KPRFSilentModePreviousStateKey);
}

void KPRFGlanceTheaterModeModel::_setSilentModePreviouslySetState(bool state)
{
    writeStoredValue(KPRFTheaterModeDomain, KPRFSilentModePreviousStateKey, KPRFSilentModePreviousStateNotification,
                     state);
}

bool KPRFGlanceTheaterModeModel::_wakeOnRaisePreviouslySetState() const
{
    return readStoredValue(KPRFTheaterModeDomain, KPRFWakeOnRaisePreviousStateKey);
}

void KPRFGlanceTheaterModeModel::_setWakeOnRaisePreviouslySetState(bool state)
{
    writeStoredValue(KPRFTheaterModeDomain, KPRFWakeOnRaisePreviousStateKey, KPRFWakeOnRaisePreviousStateNotification,
                     state);
}

// True once a ringer change during theater mode was taken as someone else's; turning off then
// leaves the ringer alone.
bool KPRFGlanceTheaterModeModel::_wasSilentModeUpdated() const
{
    return readStoredValue(KPRFTheaterModeDomain, KPRFSilentModeUpdatedKey);
}

void KPRFGlanceTheaterModeModel::_setSilentModeUpdated(bool updated)
{
    writeStoredValue(KPRFTheaterModeDomain, KPRFSilentModeUpdatedKey, KPRFSilentModeUpdatedNotification, updated);
}

bool KPRFGlanceTheaterModeModel::_wasWakeOnRaiseUpdated() const
{
    return readStoredValue(KPRFTheaterModeDomain, KPRFWakeOnRaiseUpdatedKey);
}

void KPRFGlanceTheaterModeModel::_setUpdatedWakeOnRaiseState(bool updated)
{
    writeStoredValue(KPRFTheaterModeDomain, KPRFWakeOnRaiseUpdatedKey, KPRFWakeOnRaiseUpdatedNotification, updated);
}

void KPRFGlanceTheaterModeModel::setTheaterModeEnabled(bool enabled)
{
    m_theaterModeEnabled = enabled;
    if (enabled) {
        // Registered before the writes below, so that their own notifications reach the handlers
        // and use up the ignore flags.
        _registerForTheatherModeDependentNotifications();
        // The flag is set only when muting will change something. If the ringer is already silent,
        // the notification from _setMuted(true) counts as an outside change and sets the updated
        // mark; turning off then skips the restore and the ringer stays silent, as it was.
        if (!_isMuted())
            m_shouldIgnoreInitialMuteChange = true;
        if (!_isWakeOnRaiseDisabled())
            m_shouldIgnoreInitialWakeOnRaiseChange = true;
        // Both states must be saved before they are forced, or the forced values would be
        // remembered as the earlier ones.
        _setSilentModePreviouslySetState(_isMuted());
        _setWakeOnRaisePreviouslySetState(_isWakeOnRaiseDisabled());
        _setMuted(true);
        _disableWakeOnRaise(true);
        core::NotificationCenter::defaultCenter()->post(KPRFTheaterModeDidTurnOn, shared_from_this());
        m_initialTheaterModeState = true;
    } else {
        // Cleared first, so that a notification handled from here on no longer sets an updated
        // mark.
        m_initialTheaterModeState = false;
        // Restores only without an updated mark and when the state differs. With the ringer on
        // before, the saved value is false and the current one true, so it is unmuted; with both
        // true nothing is written.
        if (!_wasSilentModeUpdated() && _isMuted() != _silentModePreviouslySetState())
            _setMuted(_silentModePreviouslySetState());
        if (!_wasWakeOnRaiseUpdated() && _isWakeOnRaiseDisabled() != _wakeOnRaisePreviouslySetState())
            _disableWakeOnRaise(_wakeOnRaisePreviouslySetState());
        // Cleared only after the restore has read them. They outlive the model, and a leftover
        // updated mark would block the restore of the next session.
        _setSilentModePreviouslySetState(false);
        _setWakeOnRaisePreviouslySetState(false);
        _setSilentModeUpdated(false);
        _setUpdatedWakeOnRaiseState(false);
        core::NotificationCenter::defaultCenter()->post(KPRFTheaterModeDidTurnOff, shared_from_this());
        _unregisterForTheatherModeDependentNotifications();
    }
    writeStoredValue(KPRFTheaterModeDomain, KPRFTheaterModeEnabledKey, KPRFTheaterModeEnabledNotification, enabled);
    // The delegate is told last, when the ringer, gesture and setting writes have all been made.
    if (auto d = delegate())
        d->theaterModeModelDidChangeState(*this);
}

void KPRFGlanceTheaterModeModel::_ringerStateChanged()
{
    // The first notification after turning on from a ringing state is the model's own muting and
    // only clears the flag. A second one, such as the wearer unmuting, sets the updated mark.
    if (m_shouldIgnoreInitialMuteChange) {
        if (m_initialTheaterModeState)
            m_shouldIgnoreInitialMuteChange = false;
        return;
    }
    if (m_initialTheaterModeState)
        _setSilentModeUpdated(true);
}

// Same scheme as for the ringer; the notification to be ignored comes from
// _disableWakeOnRaise(true).
void KPRFGlanceTheaterModeModel::_wakeOnRaiseSettingChanged()
{
    if (m_shouldIgnoreInitialWakeOnRaiseChange) {
        if (m_initialTheaterModeState)
            m_shouldIgnoreInitialWakeOnRaiseChange = false;
        return;
    }
    if (m_initialTheaterModeState)
        _setUpdatedWakeOnRaiseState(true);
}

void KPRFGlanceTheaterModeModel::setConfirmationDialogSeen(bool seen)
{
    // Goes one way: false is ignored, and once seen there is no further write or backup request.
    if (m_confirmationDialogSeen || !seen)
        return;
    m_confirmationDialogSeen = true;
    auto prefs = core::Preferences::forDomain(KPRFTheaterModeDomain);
    prefs->setValue(KPRFTheaterModeConfirmationDialogSeenKey, true);
    prefs->synchronize();
    KPSManager::create()->backupUserDefaultsDomain(KPRFTheaterModeDomain, {KPRFTheaterModeConfirmationDialogSeenKey});
}

// Takes over whatever is stored, so unlike the setter it can also bring the flag back to false.
void KPRFGlanceTheaterModeModel::theaterModeConfirmationDialogSeenChanged()
{
    m_confirmationDialogSeen = readStoredValue(KPRFTheaterModeDomain, KPRFTheaterModeConfirmationDialogSeenKey);
}

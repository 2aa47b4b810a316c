// quicksettings/KPRFGlanceTheaterModeModel.h
#pragma once
#include <Core/Object.h>
#include <memory>
#include <quicksettings/KPRFGlanceMuteModel.h>
#include <string>

class KPRFGlanceTheaterModeModel;

class KPRFGlanceTheaterModeModelDelegate {
public:
    virtual ~KPRFGlanceTheaterModeModelDelegate() = default;
    virtual void theaterModeModelDidChangeState(KPRFGlanceTheaterModeModel& model) { (void)model; }
};

// Theater mode: while it lasts the ringer is silenced and the raise-to-wake gesture disallowed; turning it off
// restores both unless the wearer changed them meanwhile. The remembered states live in preferences, so a later
// glance process turns theater mode off with what an earlier one remembered. Main thread only.
//
//   auto theater = KPRFGlanceTheaterModeModel::create();
//   theater->setTheaterModeEnabled(true);    // remembers ringer and gesture, silences, disallows, posts
//   ...                                      // the echoes of its own posts clear the ignore flags
//   theater->setTheaterModeEnabled(false);   // restores what nobody else changed
class KPRFGlanceTheaterModeModel : public core::Object {
public:
    static std::shared_ptr<KPRFGlanceTheaterModeModel> create();   // init
    ~KPRFGlanceTheaterModeModel() override;

    bool isTheaterModeEnabled() const { return m_theaterModeEnabled; }
    void setTheaterModeEnabled(bool enabled);
    bool wasConfirmationDialogSeen() const { return m_confirmationDialogSeen; }
    void setConfirmationDialogSeen(bool seen);
    void theaterModeConfirmationDialogSeenChanged();
    std::shared_ptr<KPRFGlanceTheaterModeModelDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KPRFGlanceTheaterModeModelDelegate> d) { m_delegate = std::move(d); }

    // The private reads and writes of one stored value or the ringer.
    bool _isMuted() const;
    void _setMuted(bool muted);
    bool _isWakeOnRaiseDisabled() const;
    void _disableWakeOnRaise(bool disabled);
    bool _silentModePreviouslySetState() const;
    void _setSilentModePreviouslySetState(bool state);
    bool _wakeOnRaisePreviouslySetState() const;
    void _setWakeOnRaisePreviouslySetState(bool state);
    bool _wasSilentModeUpdated() const;
    void _setSilentModeUpdated(bool updated);
    bool _wasWakeOnRaiseUpdated() const;
    void _setUpdatedWakeOnRaiseState(bool updated);
    void _ringerStateChanged();
    void _wakeOnRaiseSettingChanged();
    void _registerForNotifications();
    void _registerForTheatherModeDependentNotifications();
    void _unregisterForNotifications();
    void _unregisterForTheatherModeDependentNotifications();

    // What tests look at.
    bool shouldIgnoreInitialMuteChange() const { return m_shouldIgnoreInitialMuteChange; }
    bool shouldIgnoreInitialWakeOnRaiseChange() const { return m_shouldIgnoreInitialWakeOnRaiseChange; }
    bool areTheaterModeDependentNotificationsRegistered() const { return m_ringerNotifyToken != -1; }
    const std::shared_ptr<KPRFGlanceMuteModel>& muteModel() const { return m_muteModel; }

    // Writes a BOOL: set, synchronize, post the name only when synchronizing worked, ask the companion to sync.
    static void writeStoredValue(const char* domain, const char* key, const char* notification, bool value);
    static bool readStoredValue(const char* domain, const char* key);

private:
    int registerName(const char* name, void (KPRFGlanceTheaterModeModel::*handler)());
    void cancelToken(int& token);

    bool m_theaterModeEnabled = false;
    int m_ringerNotifyToken = -1;
    int m_wakeOnRaiseNotifyToken = -1;
    int m_theaterModeConfirmationDialogSeenNotifyToken = -1;
    bool m_initialTheaterModeState = false;
    std::shared_ptr<KPRFGlanceMuteModel> m_muteModel;
    bool m_shouldIgnoreInitialMuteChange = false;
    bool m_shouldIgnoreInitialWakeOnRaiseChange = false;
    bool m_confirmationDialogSeen = false;
    std::weak_ptr<KPRFGlanceTheaterModeModelDelegate> m_delegate;
};

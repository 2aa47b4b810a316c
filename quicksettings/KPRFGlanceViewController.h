// quicksettings/KPRFGlanceViewController.h
#pragma once
#include <Core/DateFormat.h>
#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Merrow/MRLSConnectionStatusService.h>
#include <Merrow/MRLSWaterLock.h>
#include <Radios/RadioPreferences.h>
#include <Services/LRKolvuSession.h>
#include <Services/ProfileConnection.h>
#include <Services/VuroVirtualDisplaySession.h>
#include <System/SystemNotificationCenter.h>
#include <UI/ViewController.h>
#include <Zestor/ZUICActionSheetControllerDelegate.h>
#include <memory>
#include <quicksettings/KPRFGlanceBeamoraModel.h>
#include <quicksettings/KPRFGlanceButtonDelegateProtocol.h>
#include <quicksettings/KPRFGlanceContentView.h>
#include <quicksettings/KPRFGlanceDndModel.h>
#include <quicksettings/KPRFGlanceMuteModel.h>
#include <quicksettings/KPRFGlancePingPhoneModel.h>
#include <quicksettings/KPRFGlanceTheaterModeModel.h>
#include <quicksettings/KPRFTheaterModeProtocols.h>

// A forward declaration is enough: the class appears here only inside a `shared_ptr` return type.
class KPRFActionSheetController;

// The quick-settings glance: the shell's glance host makes it (`create`, the host's init), loads its view and
// then shows and hides it with the view-controller appearance calls. It turns button presses into model calls
// and model reports into the view, presents the theater confirmation and the route picker, asks the battery
// alert for its screen, pushes statistics and, on internal installs, records traces and the screen. Main
// thread; the radio preferences are read and written on their own serial queue.
class KPRFGlanceViewController : public ui::ViewController,
                                 public KPRFGlanceButtonDelegateProtocol,
                                 public RadioPreferencesDelegate,
                                 public KPRFGlanceMuteModelDelegate,
                                 public KPRFGlanceDndModelDelegateProtocol,
                                 public KPRFGlancePingPhoneModelDelegateProtocol,
                                 public KPRFGlanceBeamoraModelDelegate,
                                 public KPRFGlanceTheaterModeModelDelegate,
                                 public KPRFTheaterModeAlertViewControllerDelegate,
                                 public MRLSConnectionStatusObserver,
                                 public MRLSWaterLockDelegate,
                                 public ProfileConnectionObserver,
                                 public ZUICActionSheetControllerDelegate,
                                 public LRKolvuSessionDelegate {
public:
    static constexpr const char* kRadioPreferencesQueueLabel = "Settings Glance Radio Prefs";

    static std::shared_ptr<KPRFGlanceViewController> create();   // init
    // Public so that `make_shared` can reach it. Use `create` instead: an object made directly has
    // no water lock, which `waterLockButtonWasPressed` dereferences, and is not registered with
    // the profile connection.
    KPRFGlanceViewController();
    ~KPRFGlanceViewController() override;

    // Must run before the appearance calls and button handlers, which use the view and models
    // without null checks.
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Undoes the registrations of `viewWillAppear`, except the battery observers, which stay until
    // destruction.
    void viewDidDisappear(bool animated) override;

    // Button events.
    void airplaneButtonChanged(bool state) override;
    // In the handlers that take one, `state` is the wanted value and not a request to flip.
    void dndButtonChanged(bool state) override;
    void muteButtonChanged(bool state) override;
    void pingMyCompanionWasPressed() override;
    void pingMyCompanionWasLongPressed() override;
    void beamoraButtonWasPressed() override;
    // Carries no state, so the new value is worked out from the model.
    void theaterModeButtonWasPressed() override;
    void batteryButtonWasPressed() override;
    void waterLockButtonWasPressed() override;
    void lockButtonWasPressed() override;
    void kolvuButtonChanged(bool state) override;
    void screenRecordingButtonChanged(bool state) override;

    // Model and modal callbacks.
    void muteModelDidChangeState(KPRFGlanceMuteModel& model) override;
    void dndChanged() override;
    void pingActiveChanged() override;
    void beamoraModelDidChangeState() override;
    void theaterModeModelDidChangeState(KPRFGlanceTheaterModeModel& model) override;
    void theaterModeAlertControllerDismissed() override;
    void actionSheetControllerDidDismissWithActionAtIndexPath(ZUICActionSheetController& controller,
                                                              std::optional<ui::IndexPath> indexPath) override;

    // Platform callbacks.
    void airplaneModeChanged() override;
    // `lastConnection` may be empty; the log then shows "(null)" for the date.
    void connectionStatusDidChange(uint32_t status, std::optional<core::Date> lastConnection) override;
    void waterLockDidChange(MRLSWaterLock& waterLock) override;
    void profileConnectionDidReceivePasscodeChangedNotification(ProfileConnection& connection) override;
    // The notification is unused and may be null, as in the direct calls that refresh the view.
    void _updateBatteryLevel(const core::Notification* notification);
    void _updateBatteryState(const core::Notification* notification);
    void updateLockButton();

    // Internal tools.
    void _startKolvu();
    void _stopKolvu();
    void kolvuSessionDidReceiveOutput(LRKolvuSession& session, const std::string& output) override;
    void kolvuSessionDidComplete(LRKolvuSession& session) override;
    void _startScreenCapture();
    void _stopScreenCapture();
    // Only builds the sheet; the caller presents it.
    std::shared_ptr<KPRFActionSheetController> actionControllerScreenRecording();

    // What the shell and tests look at.
    const std::shared_ptr<KPRFGlanceContentView>& contentView() const { return m_contentView; }
    // This and the other model getters return null until `loadView` has run.
    const std::shared_ptr<KPRFGlanceTheaterModeModel>& theaterModeModel() const { return m_theaterModeModel; }
    const std::shared_ptr<KPRFGlanceMuteModel>& muteModel() const { return m_muteModel; }
    const std::shared_ptr<KPRFGlanceDndModel>& dndModel() const { return m_dndModel; }
    const std::shared_ptr<KPRFGlancePingPhoneModel>& pingModel() const { return m_pingModel; }
    const std::shared_ptr<KPRFGlanceBeamoraModel>& beamoraModel() const { return m_beamoraModel; }
    const std::shared_ptr<core::DispatchQueue>& radioPreferencesQueue() const { return m_radioPreferencesQueue; }
    // Null before the first trace and again once a completed one has been dealt with.
    const std::shared_ptr<LRKolvuSession>& traceSession() const { return m_traceSession; }
    const std::shared_ptr<VuroVirtualDisplaySession>& screenRecordingSession() const { return m_vuroSession; }
    // Keeps the last path after a stop, even when the file itself was removed because recording
    // never started.
    const std::string& screenRecordingFileName() const { return m_screenRecordingfileName; }
    bool isConnectionStatusServiceObserved() const { return m_isConnectionStatusServiceObserved; }
    bool isShowingBeamoraController() const { return m_isShowingBeamoraController; }
    bool animationsEnabled() const { return m_enableAnimations; }
    bool didPresentModal() const { return m_didPresentModal; }

private:
    // Defined in the source file, so it can be instantiated only there.
    template <typename T>
    std::shared_ptr<T> self();
    // Second half of `connectionStatusDidChange`, run on the main queue once airplane mode is
    // known.
    void setConnectionState(uint32_t status, std::optional<core::Date> lastConnection, bool airplane);

    std::shared_ptr<KPRFGlanceContentView> m_contentView;
    std::shared_ptr<RadioPreferences> m_radioPreferences;
    std::shared_ptr<core::DispatchQueue> m_radioPreferencesQueue;
    std::shared_ptr<KPRFGlanceMuteModel> m_muteModel;
    std::shared_ptr<KPRFGlanceDndModel> m_dndModel;
    std::shared_ptr<KPRFGlancePingPhoneModel> m_pingModel;
    std::shared_ptr<KPRFGlanceBeamoraModel> m_beamoraModel;
    std::shared_ptr<KPRFGlanceTheaterModeModel> m_theaterModeModel;
    std::shared_ptr<MRLSConnectionStatusService> m_connectionStatusService;
    // True exactly between adding and removing this controller as observer, which keeps the two
    // calls paired.
    bool m_isConnectionStatusServiceObserved = false;
    // Spans the time from the picker button press to the dismissal callback.
    bool m_isShowingBeamoraController = false;
    bool m_wasBeamoraActiveBeforeDisplayingBeamoraController = false;
    // Last active state sent to the button; reports equal to it change only the title.
    bool m_lastSharedBeamoraActive = false;
    bool m_wasTheaterModeActiveBeforeDisplayingTheaterModeController = false;
    // True between `viewWillAppear` and `viewDidDisappear`. It gates the animation for route
    // reports; the dismissal callbacks do not consult it.
    bool m_enableAnimations = false;
    // Covers the route picker and the theater confirmation, and is reset at each appearance.
    bool m_didPresentModal = false;
    std::shared_ptr<MRLSWaterLock> m_waterLock;
    // Local time without colons, spaces or slashes, so the result can go straight into a file
    // name.
    core::DateFormat m_dateFormatter{"yyyy-MM-dd-HHmmss", core::DateFormat::Zone::Local};
    std::shared_ptr<LRKolvuSession> m_traceSession;
    // Set once creation succeeds, before the start result is known. Use `m_screenRecordingStarted`
    // to tell whether recording really began.
    std::shared_ptr<VuroVirtualDisplaySession> m_vuroSession;
    std::string m_screenRecordingfileName;
    // Written on the main queue from the start result of the current session. It decides whether a
    // stop shows the saved sheet or deletes the file.
    bool m_screenRecordingStarted = false;

    // Filled in `loadView` and needed by the destructor to unregister.
    std::vector<std::shared_ptr<core::NotificationCenter::Token>> m_batteryObservations;
    // Empty while the glance is off screen.
    std::shared_ptr<sys::SystemNotificationCenter::Observer> m_wristDetectionObservation;
};

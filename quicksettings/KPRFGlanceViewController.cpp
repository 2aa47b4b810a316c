/*
 * Connects the quick-settings buttons to the models and services behind them, and carries their
 * changes back to the content view. `create` does the registrations that need a shared pointer,
 * `loadView` builds the view and models, and each appearance refreshes the buttons and attaches
 * observers that the matching disappearance detaches. Airplane mode is read on the radio queue and
 * handed to the main queue, where the view is updated. Stored callbacks hold the controller weakly
 * and do nothing once it is gone. Trace and screen recording sessions are compared by identity, so
 * a late callback from an old session leaves the current one alone.
 */
#include <Core/DispatchGroup.h>
#include <Core/Log.h>
#include <Core/TempFiles.h>
#include <Core/WatchFileSystem.h>
#include <Hardware/DeviceAnswers.h>
#include <Merrow/MRLSNavigationService.h>
#include <Merrow/MRLSWristDetection.h>
#include <Services/Tallybook.h>
#include <System/SystemNotificationCenter.h>
#include <UI/Application.h>
#include <UI/Device.h>
#include <UI/Screen.h>
#include <WristPreferences/WPLogHandles.h>
#include <Zestor/ZUICActionSheetItem.h>
#include <atomic>
#include <quicksettings/KPRFActionSheetController.h>
#include <quicksettings/KPRFBeamoraActionController.h>
#include <quicksettings/KPRFGlanceViewController.h>
#include <quicksettings/KPRFStatisticsKeys.h>
#include <quicksettings/KPRFTheaterModeAlertViewController.h>

namespace {
// The log handle is made on first use and then shared; initialisation of a function-local static
// is thread-safe in C++.
const core::Log& glanceLog()
{
    static const core::Log log = WPLogHandleForCategory(1);
    return log;
}

const char* onOff(bool value)
{
    return value ? "ON" : "OFF";
}

// Bounds the value before the name lookup: anything above
// `MRLSConnectionStatusDisconnectedCloudReachable` becomes "unknown status" and is not passed on.
// The type is unsigned, so no lower check is needed.
const char* statusLogName(uint32_t status)
{
    return status <= MRLSConnectionStatusDisconnectedCloudReachable ? MRLSConnectionStatusName(status) : "unknown status";
}
}

// Needs a `shared_ptr` that already owns the object, so it cannot be used in the constructor or
// the destructor, where `shared_from_this` has no live owner. T must be this class or one of its
// accessible bases, since the result is converted implicitly.
template <typename T>
std::shared_ptr<T> KPRFGlanceViewController::self()
{
    return std::static_pointer_cast<KPRFGlanceViewController>(shared_from_this());
}

KPRFGlanceViewController::KPRFGlanceViewController() = default;

// Construction has two phases: the water lock and the profile connection both take the controller
// as a shared pointer, which exists only after `make_shared` returns. Profile callbacks can
// therefore arrive before `loadView` has built anything.
std::shared_ptr<KPRFGlanceViewController> KPRFGlanceViewController::create()
{
    auto controller = std::make_shared<KPRFGlanceViewController>();
    controller->m_waterLock = MRLSWaterLock::create("Quickdeck", controller, core::DispatchQueue::main());
    ui::Device::current()->setBatteryMonitoringEnabled(true);
    ProfileConnection::sharedConnection()->addObserver(controller);
    return controller;
}

// The battery tokens last from `loadView` to here, across appearances, and the list is simply
// empty if the view was never loaded. The profile observer is removed by raw `this` because no
// shared pointer can be obtained any more.
KPRFGlanceViewController::~KPRFGlanceViewController()
{
    auto center = core::NotificationCenter::defaultCenter();
    for (auto& token : m_batteryObservations)
        center->removeObserver(token);
    ProfileConnection::sharedConnection()->removeObserver(this);
}

// ---- Lifecycle ---------------------------------------------------------------------------------------------------

void KPRFGlanceViewController::loadView()
{
    auto me = self<KPRFGlanceViewController>();
    m_contentView = KPRFGlanceContentView::create(ui::Screen::mainScreen()->bounds());
    m_contentView->setButtonDelegate(me);
    // The queue must come first, as the preferences object is created with it. The blocks that
    // later read or write airplane mode are sent to this same queue.
    m_radioPreferencesQueue = core::DispatchQueue::create(kRadioPreferencesQueueLabel);
    m_radioPreferences = RadioPreferences::create(m_radioPreferencesQueue);
    m_radioPreferences->setNotifyForExternalChangesOnly(false);
    m_radioPreferences->setDelegate(me);
    m_muteModel = KPRFGlanceMuteModel::create();
    m_muteModel->setDelegate(me);
    m_dndModel = KPRFGlanceDndModel::create();
    m_dndModel->setDelegate(me);
    m_connectionStatusService = MRLSConnectionStatusService::sharedInstance();
    m_isConnectionStatusServiceObserved = false;
    m_pingModel = KPRFGlancePingPhoneModel::create();
    m_pingModel->setDelegate(me);
    m_beamoraModel = KPRFGlanceBeamoraModel::create();
    m_beamoraModel->setDelegate(me);
    m_theaterModeModel = KPRFGlanceTheaterModeModel::create();
    m_theaterModeModel->setDelegate(me);

    auto center = core::NotificationCenter::defaultCenter();
    // The battery handlers are kept by the notification center until destruction, so a strong
    // capture here would keep the controller alive and its destructor, which removes them, would
    // not run.
    std::weak_ptr<KPRFGlanceViewController> weak = me;
    m_batteryObservations.push_back(center->addObserver(ui::DeviceBatteryLevelDidChangeNotification, {}, {},
                                                        [weak](const core::Notification& n) {
                                                            if (auto s = weak.lock())
                                                                s->_updateBatteryLevel(&n);
                                                        }));
    m_batteryObservations.push_back(center->addObserver(ui::DeviceBatteryStateDidChangeNotification, {}, {},
                                                        [weak](const core::Notification& n) {
                                                            if (auto s = weak.lock())
                                                                s->_updateBatteryState(&n);
                                                        }));
    // The observers above report later changes only, so the first level and state are read
    // directly. Null is fine because neither method looks at its notification.
    _updateBatteryLevel(nullptr);
    _updateBatteryState(nullptr);
    setView(m_contentView);
    m_contentView->setClipsToBounds(true);
}

void KPRFGlanceViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    m_didPresentModal = false;

    auto me = self<KPRFGlanceViewController>();
    // The value is written on the radio queue and read on the main queue after this method has
    // returned, hence shared ownership and an atomic. The group's notify block runs only after the
    // read has finished, so the initial false is not what reaches the button.
    auto airplane = std::make_shared<std::atomic<bool>>(false);
    auto group = core::DispatchGroup::create();
    // The local copy lets the queued block own the preferences object directly, without capturing
    // the controller.
    auto prefs = m_radioPreferences;
    group->async(m_radioPreferencesQueue, [prefs, airplane] { *airplane = prefs->airplaneMode(); });
    std::weak_ptr<KPRFGlanceViewController> weak = me;
    group->notify(core::DispatchQueue::main(), [weak, airplane] {
        if (auto s = weak.lock())
            s->m_contentView->setAirplaneButtonState(*airplane);
    });

    m_contentView->setDndButtonState(m_dndModel->dndEnabled());
    glanceLog().info("###### KPRFGlanceViewController::viewWillAppear: dnd is now %s", onOff(m_dndModel->dndEnabled()));
    m_contentView->setMuteButtonState(m_muteModel->isMuted());
    glanceLog().info("###### KPRFGlanceViewController::viewWillAppear: mute is now %s", onOff(m_muteModel->isMuted()));
    m_contentView->setPingButtonState(m_pingModel->isPingActive());
    glanceLog().info("###### KPRFGlanceViewController::viewWillAppear: pingButtonState is now %s",
                     onOff(m_pingModel->isPingActive()));
    m_contentView->setTheaterModeButtonState(m_theaterModeModel->isTheaterModeEnabled());
    glanceLog().info("###### KPRFGlanceViewController::viewWillAppear: theater mode is now %s",
                     onOff(m_theaterModeModel->isTheaterModeEnabled()));
    // Sets the baseline that `beamoraModelDidChangeState` compares against. It is taken before
    // route observation starts below, so a report of this same state does not redraw the button or
    // start its animation.
    m_lastSharedBeamoraActive = m_beamoraModel->isBeamoraActive();
    m_contentView->setBeamoraButtonState(m_lastSharedBeamoraActive);

    // The flag keeps a second appearance without a disappearance in between from registering the
    // observer twice.
    if (!m_isConnectionStatusServiceObserved) {
        m_connectionStatusService->addObserver(me);
        m_isConnectionStatusServiceObserved = true;
        // The service tells only changes: the status line starts from what it says now.
        connectionStatusDidChange(m_connectionStatusService->status(), m_connectionStatusService->lastConnection());
    }
    m_enableAnimations = true;
    _updateBatteryLevel(nullptr);
    _updateBatteryState(nullptr);
    m_beamoraModel->startObservingAudioRouteChanges();
    m_contentView->updateLockButtonState();

    // Lives only while the glance is on screen: the token is kept so that `viewDidDisappear` can
    // remove it.
    m_wristDetectionObservation = sys::SystemNotificationCenter::shared()->addObserver(
        kMRLSWristDetectionDisabledChangedNotification, core::DispatchQueue::main(), [weak](const sys::NotifyPost&) {
            if (auto s = weak.lock())
                s->updateLockButton();
        });
}

// Takes down a route picker or theater confirmation along with the glance. The flag is set when
// their presentation completes and stays set if the user closes the modal, so
// `presentedViewController` is checked as well before dismissing.
void KPRFGlanceViewController::viewWillDisappear(bool animated)
{
    if (m_didPresentModal) {
        if (presentedViewController())
            dismissViewController(false);
        m_didPresentModal = false;
    }
    ui::ViewController::viewWillDisappear(animated);
}

void KPRFGlanceViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Cleared before the rest of the teardown, so a route report that still comes in updates the
    // button without starting the text animation.
    m_enableAnimations = false;
    m_contentView->stopAnimations();
    // Scrolls back to the origin without animation, so the next appearance starts at the top.
    m_contentView->setContentOffset({0, 0}, false);
    if (m_isConnectionStatusServiceObserved) {
        m_connectionStatusService->removeObserver(this);
        m_isConnectionStatusServiceObserved = false;
    }
    m_beamoraModel->stopObservingAudioRouteChanges();
    // The token may be empty if no appearance came first. Resetting it after removal keeps a
    // repeated disappearance from removing it twice.
    if (m_wristDetectionObservation) {
        sys::SystemNotificationCenter::shared()->removeObserver(m_wristDetectionObservation);
        m_wristDetectionObservation.reset();
    }
}

// ---- Buttons -----------------------------------------------------------------------------------------------------

void KPRFGlanceViewController::airplaneButtonChanged(bool state)
{
    Tallybook::pushDistributionValue(TY_KEY_AIRPLANE_MODE_BUTTON_PRESSED, state ? 1 : 0);
    auto prefs = m_radioPreferences;
    // Compare and write run together on the radio queue, in order with the airplane reads queued
    // elsewhere, and a request equal to the current mode writes nothing. The log line below is
    // reached once the block is queued, so it shows the requested mode.
    m_radioPreferencesQueue->async([prefs, state] {
        if (prefs->airplaneMode() != state)
            prefs->setAirplaneMode(state);
    });
    glanceLog().info("###### KPRFGlanceViewController::airplaneButtonChanged: airplane mode now %s", onOff(state));
}

void KPRFGlanceViewController::dndButtonChanged(bool state)
{
    Tallybook::pushDistributionValue(TY_KEY_DND_BUTTON_PRESSED, state ? 1 : 0);
    // Only the model is written. The button is set from the model's own value when `dndChanged` is
    // called.
    m_dndModel->setDndEnabled(state);
    glanceLog().info("###### KPRFGlanceViewController::dndButtonChanged: dnd mode now %s", onOff(state));
}

void KPRFGlanceViewController::muteButtonChanged(bool state)
{
    Tallybook::pushDistributionValue(TY_KEY_MUTE_BUTTON_PRESSED, state ? 1 : 0);
    // As with do-not-disturb, the button is set from the model in `muteModelDidChangeState`, not
    // from the requested value.
    m_muteModel->setMuted(state);
    glanceLog().info("###### KPRFGlanceViewController::muteButtonChanged: mute now %s", onOff(state));
}

void KPRFGlanceViewController::pingMyCompanionWasPressed()
{
    Tallybook::pushDistributionValue(TY_KEY_PINGMY_BUTTON_PRESSED, 1);
    m_pingModel->activateSoundPing();
}

// Shares its statistics key and value with the short press, so the two are counted together; only
// the model call differs.
void KPRFGlanceViewController::pingMyCompanionWasLongPressed()
{
    Tallybook::pushDistributionValue(TY_KEY_PINGMY_BUTTON_PRESSED, 1);
    m_pingModel->activateSoundAndLightPing();
}

void KPRFGlanceViewController::beamoraButtonWasPressed()
{
    glanceLog().info("###### KPRFGlanceViewController::beamoraButtonWasPressed");
    // Set before presenting, so a route that becomes active while the picker is up does not
    // animate the text behind it. The dismissal callback clears it and plays the animation then.
    m_isShowingBeamoraController = true;
    // Snapshot for the dismissal callback: inactive now and active at dismissal means the picker
    // turned it on, which earns the animation; active now means no animation.
    m_wasBeamoraActiveBeforeDisplayingBeamoraController = m_beamoraModel->isBeamoraActive();
    Tallybook::pushDistributionValue(TY_KEY_PRESENT_BEAMORA_FROM_QD, 1);
    auto picker = KPRFBeamoraActionController::controllerWithAudioRoutingManager(m_beamoraModel->audioRoutingManager());
    auto me = self<KPRFGlanceViewController>();
    picker->setDelegate(std::static_pointer_cast<ZUICActionSheetControllerDelegate>(me));
    std::weak_ptr<KPRFGlanceViewController> weak = me;
    // The flag is raised in the completion, once the picker is really up, and tells
    // `viewWillDisappear` there is a modal to take down.
    presentViewController(picker, true, [weak] {
        if (auto s = weak.lock())
            s->m_didPresentModal = true;
    });
}

void KPRFGlanceViewController::theaterModeButtonWasPressed()
{
    bool enabled = m_theaterModeModel->isTheaterModeEnabled();
    bool seen = m_theaterModeModel->wasConfirmationDialogSeen();
    // Only the first switch-on asks. Off and not yet seen shows the confirmation; off and seen
    // turns the mode on at once; on turns it off, whether or not the dialog was seen.
    if (!enabled && !seen) {
        m_wasTheaterModeActiveBeforeDisplayingTheaterModeController = m_theaterModeModel->isTheaterModeEnabled();
        Tallybook::pushDistributionValue(TY_KEY_PRESENT_THEATER_MODE_FROM_QD, 1);
        auto confirmation = KPRFTheaterModeAlertViewController::initWithModel(m_theaterModeModel);
        auto me = self<KPRFGlanceViewController>();
        confirmation->setControllerDelegate(std::static_pointer_cast<KPRFTheaterModeAlertViewControllerDelegate>(me));
        std::weak_ptr<KPRFGlanceViewController> weak = me;
        presentViewController(confirmation, true, [weak] {
            if (auto s = weak.lock())
                s->m_didPresentModal = true;
        });
        // Leaves the mode untouched: the confirmation was given the model, and
        // `theaterModeAlertControllerDismissed` looks at the outcome.
        return;
    }
    // `enabled` was read before the write, so `!enabled` is the new state for both model and
    // button. With the mode on, both receive false.
    m_theaterModeModel->setTheaterModeEnabled(!enabled);
    m_contentView->setTheaterModeButtonState(!enabled);
    m_contentView->animateTheaterModeOnStateText();
}

void KPRFGlanceViewController::batteryButtonWasPressed()
{
    Tallybook::pushDistributionValue(TY_KEY_PRESENT_CELLHUB_FROM_QD, 1);
    // Presents nothing itself; opening the screen is left to whoever observes this notification.
    core::NotificationCenter::defaultCenter()->post(KPRFCellhubLaunchNotification);
}

void KPRFGlanceViewController::waterLockButtonWasPressed()
{
    glanceLog().info("###### KPRFGlanceViewController::waterLockButtonWasPressed");
    Tallybook::pushDistributionValue(TY_KEY_PRESENT_WATERLOCK_FROM_QD, 0);
    m_waterLock->lock();
    // The empty completion means nothing here waits for the navigation to finish.
    MRLSNavigationService::sharedService()->navigateToLocation(0, std::nullopt, false, [] {});
}

void KPRFGlanceViewController::lockButtonWasPressed()
{
    glanceLog().info("###### KPRFGlanceViewController::lockButtonWasPressed");
    Tallybook::pushDistributionValue(TY_KEY_LOCK_BUTTON_PRESSED, 1);
    ProfileConnection::sharedConnection()->lockDeviceImmediately(true);
}

void KPRFGlanceViewController::kolvuButtonChanged(bool state)
{
    glanceLog().info("###### KPRFGlanceViewController::kolvuButtonChanged: %s", onOff(state));
    if (state)
        _startKolvu();
    else
        _stopKolvu();
}

void KPRFGlanceViewController::screenRecordingButtonChanged(bool state)
{
    glanceLog().info("###### KPRFGlanceViewController::screenRecordingButtonChanged: %s", onOff(state));
    if (state)
        _startScreenCapture();
    else
        _stopScreenCapture();
}

// ---- Model and modal callbacks -----------------------------------------------------------------------------------

void KPRFGlanceViewController::muteModelDidChangeState(KPRFGlanceMuteModel& model)
{
    m_contentView->setMuteButtonState(model.isMuted());
    glanceLog().info("##### KPRFGlanceViewController::muteModelDidChangeState: mute is now %s", onOff(model.isMuted()));
}

void KPRFGlanceViewController::dndChanged()
{
    m_contentView->setDndButtonState(m_dndModel->dndEnabled());
    glanceLog().info("##### KPRFGlanceViewController::dndChanged: dnd is now %s", onOff(m_dndModel->dndEnabled()));
}

void KPRFGlanceViewController::pingActiveChanged()
{
    m_contentView->setPingButtonState(m_pingModel->isPingActive());
    glanceLog().info("##### KPRFGlanceViewController::pingActiveChanged: pingButtonState is now %s",
                     onOff(m_pingModel->isPingActive()));
}

void KPRFGlanceViewController::theaterModeModelDidChangeState(KPRFGlanceTheaterModeModel& model)
{
    m_contentView->setTheaterModeButtonState(model.isTheaterModeEnabled());
    glanceLog().info("##### KPRFGlanceViewController::theaterChanged: Theater Mode is now %s",
                     onOff(model.isTheaterModeEnabled()));
}

// Also called for passcode changes, so it must cope with reports where nothing changed. The title
// is refreshed on each call, because the route name can differ while the active state stays the
// same; the button state and animation follow only a real flip.
void KPRFGlanceViewController::beamoraModelDidChangeState()
{
    bool active = m_beamoraModel->isBeamoraActive();
    m_contentView->setBeamoraButtonTitle(m_beamoraModel->beamoraRouteName());
    if (active == m_lastSharedBeamoraActive)
        return;
    m_lastSharedBeamoraActive = active;
    m_contentView->setBeamoraButtonState(active);
    // Animates only on a switch to active, while the glance is visible and no picker covers it.
    // With last = false, active = true and the picker open, the button turns on silently here and
    // the text plays at dismissal.
    if (m_enableAnimations && active && !m_isShowingBeamoraController)
        m_contentView->animateBeamoraOnStateText();
}

// Plays the text only if the mode went from off to on while the dialog was up; a dialog closed
// with the mode still off changes nothing.
void KPRFGlanceViewController::theaterModeAlertControllerDismissed()
{
    if (!m_wasTheaterModeActiveBeforeDisplayingTheaterModeController && m_theaterModeModel->isTheaterModeEnabled())
        m_contentView->animateTheaterModeOnStateText();
}

// The chosen row is ignored: success is judged by comparing the model's state now with the
// snapshot taken before the picker opened.
void KPRFGlanceViewController::actionSheetControllerDidDismissWithActionAtIndexPath(ZUICActionSheetController&,
                                                                                    std::optional<ui::IndexPath>)
{
    m_isShowingBeamoraController = false;
    if (!m_wasBeamoraActiveBeforeDisplayingBeamoraController && m_beamoraModel->isBeamoraActive())
        m_contentView->animateBeamoraOnStateText();
}

// ---- Platform callbacks ------------------------------------------------------------------------------------------

void KPRFGlanceViewController::airplaneModeChanged()
{
    // Read before the hop, so the block carries a plain value and the main queue does not query
    // the preferences itself.
    bool airplane = m_radioPreferences->airplaneMode();
    std::weak_ptr<KPRFGlanceViewController> weak = self<KPRFGlanceViewController>();
    core::DispatchQueue::main()->async([weak, airplane] {
        auto s = weak.lock();
        if (!s)
            return;
        // Airplane mode on clears the connection line at once. Switching it off updates only the
        // button here; the line changes with the next connection report.
        if (airplane)
            s->m_contentView->setConnectionStatus(0, std::nullopt);
        s->m_contentView->setAirplaneButtonState(airplane);
    });
}

void KPRFGlanceViewController::setConnectionState(uint32_t status, std::optional<core::Date> lastConnection,
                                                  bool airplane)
{
    std::string date = lastConnection ? lastConnection->description() : "(null)";
    glanceLog().info("###### KPRFGlanceViewController::connectionStatusDidChange: status == %s, date == %@",
                     statusLogName(status), date);
    // Airplane mode outranks the reported status. `ConnectedWiFi` with airplane on gives 0 and no
    // date; with airplane off it gives 2 and the last connection date.
    if (airplane) {
        m_contentView->setConnectionStatus(0, std::nullopt);
        return;
    }
    // Six statuses fold into three display values, and only 2 carries a date. An unlisted status
    // has already been logged and leaves the line as it was.
    switch (status) {
    case MRLSConnectionStatusStartup:
    case MRLSConnectionStatusDisconnected:
    case MRLSConnectionStatusDisconnectPending:
        m_contentView->setConnectionStatus(0, std::nullopt);
        break;
    case MRLSConnectionStatusConnected:
        m_contentView->setConnectionStatus(1, std::nullopt);
        break;
    case MRLSConnectionStatusConnectedWiFi:
    case MRLSConnectionStatusDisconnectedCloudReachable:
        m_contentView->setConnectionStatus(2, lastConnection);
        break;
    default:
        break;
    }
}

// Called by the service and directly from `viewWillAppear`. It reads airplane mode on the radio
// queue first and passes status and date by value to `setConnectionState` on the main queue, so
// the line changes some time after this returns.
void KPRFGlanceViewController::connectionStatusDidChange(uint32_t status, std::optional<core::Date> lastConnection)
{
    auto airplane = std::make_shared<std::atomic<bool>>(false);
    auto group = core::DispatchGroup::create();
    auto prefs = m_radioPreferences;
    group->async(m_radioPreferencesQueue, [prefs, airplane] { *airplane = prefs->airplaneMode(); });
    std::weak_ptr<KPRFGlanceViewController> weak = self<KPRFGlanceViewController>();
    group->notify(core::DispatchQueue::main(), [weak, airplane, status, lastConnection] {
        if (auto s = weak.lock())
            s->setConnectionState(status, lastConnection, *airplane);
    });
}

// Nothing to update: no button state here follows the water lock.
void KPRFGlanceViewController::waterLockDidChange(MRLSWaterLock&) {}

void KPRFGlanceViewController::profileConnectionDidReceivePasscodeChangedNotification(ProfileConnection&)
{
    // The observer is registered in `create`, before `loadView`, so both members may still be
    // null. The content view is built before the route model, so a non-null model means the view
    // that `beamoraModelDidChangeState` uses exists too.
    if (m_contentView)
        m_contentView->updateLockButtonState();
    if (m_beamoraModel)
        beamoraModelDidChangeState();
}

void KPRFGlanceViewController::updateLockButton()
{
    m_contentView->updateLockButtonState();
}

// In store demo mode both battery methods set the same fixed pair, 0.87 and 1, so whichever
// notification arrives, the real reading does not replace the demo picture.
void KPRFGlanceViewController::_updateBatteryLevel(const core::Notification*)
{
    if (ui::Application::shared()->isStoreDemoMode()) {
        m_contentView->setBatteryPercentage(0.87f);
        m_contentView->setBatteryState(1);
        return;
    }
    m_contentView->setBatteryPercentage(ui::Device::current()->batteryLevel());
}

void KPRFGlanceViewController::_updateBatteryState(const core::Notification*)
{
    if (ui::Application::shared()->isStoreDemoMode()) {
        m_contentView->setBatteryPercentage(0.87f);
        m_contentView->setBatteryState(1);
        return;
    }
    m_contentView->setBatteryState(ui::Device::current()->batteryState());
}

// ---- Trace -------------------------------------------------------------------------------------------------------

void KPRFGlanceViewController::_startKolvu()
{
    m_traceSession = LRKolvuSession::initWithTraceOptions({"-S"});
    // The delegate goes in before the trace starts, so early output and completion have somewhere
    // to go.
    m_traceSession->setDelegate(self<KPRFGlanceViewController>());
    m_traceSession->startTrace();
}

void KPRFGlanceViewController::_stopKolvu()
{
    // Stopping does not clear `m_traceSession`; that happens in `kolvuSessionDidComplete` after
    // the alert. A non-null session can therefore be one that has already been stopped.
    if (m_traceSession) {
        core::Log::defaultLog().log("Stopping trace.");
        m_traceSession->stopTrace();
    } else {
        core::Log::defaultLog().log("No trace to stop!");
    }
}

void KPRFGlanceViewController::kolvuSessionDidReceiveOutput(LRKolvuSession&, const std::string& output)
{
    core::Log::defaultLog().log("kolvu: %@", output);
}

void KPRFGlanceViewController::kolvuSessionDidComplete(LRKolvuSession& session)
{
    if (!m_traceSession)
        return;
    // The strong reference keeps the session alive through the alert and the hop to the main
    // queue, even if the controller drops it or goes away meanwhile.
    auto completed = session.shared_from_this();
    std::weak_ptr<KPRFGlanceViewController> weak = self<KPRFGlanceViewController>();
    session.displayTraceCompletedAlertWithSessionInfo(core::Dictionary{}, [weak, completed] {
        core::DispatchQueue::main()->async([weak, completed] {
            // Detaches the delegate before the controller is looked up, so this happens even if
            // the controller no longer exists.
            completed->setDelegate({});
            auto s = weak.lock();
            // Only the session that completed is forgotten: a trace started since then keeps running.
            if (s && s->m_traceSession == completed)
                s->m_traceSession.reset();
        });
    });
}

// ---- Screen recording --------------------------------------------------------------------------------------------

void KPRFGlanceViewController::_startScreenCapture()
{
    const auto& log = core::Log::defaultLog();
    // Cleared before anything can fail: after an early return there is no session, and
    // `_stopScreenCapture` does nothing.
    m_vuroSession.reset();
    m_screenRecordingStarted = false;
    // Each recording gets a file of its own, made here exclusively and private: the dated name and a unique
    // part, so two recordings in one second do not write over each other and no link is followed.
    std::string dated = m_dateFormatter.format(core::Date::now()).value_or("undated");
    core::ErrorPtr error;
    // Fills the pattern's X part with the unique piece. At 07:08:09 the dated part ends in
    // -070809; if formatting fails, "undated" takes its place and the name is still unique.
    auto file = core::TempFiles::makeFile(core::WatchPath::temporaryDirectory(), "screencapture_" + dated + "_XXXXXX",
                                          ".mp4", &error);
    if (!file) {
        log.error("[ERROR] could not make the screen recording file: %@",
                  error ? error->localizedDescription() : std::string("unknown error"));
        return;
    }
    m_screenRecordingfileName = file->watchPath;

    core::Dictionary encode{{kVuroEncodeSettingEncoderUsage, "standard"},
                            {kVuroEncodeSettingDefaultBitRate, int64_t(20000000)}};
    // The 64-bit answer is narrowed to 32 bits and then widened to double, which holds every
    // 32-bit integer exactly, so 720 becomes 720.0.
    double width = static_cast<double>(static_cast<int32_t>(hw::QDGetSInt64Answer("main-screen-width", 720)));
    double height = static_cast<double>(static_cast<int32_t>(hw::QDGetSInt64Answer("main-screen-height", 720)));
    core::Dictionary device{{kVuroDeviceInfoDisplayWidth, width}, {kVuroDeviceInfoDisplayHeight, height}};
    // The destination is passed as the bytes of the path with an explicit length, without a
    // terminating zero. The same options serve both the create and the start call.
    core::Dictionary options{
        {kVuroSessionOptionSinkType, "filewriter"},
        {kVuroSessionOptionDestination, core::Data(m_screenRecordingfileName.data(), m_screenRecordingfileName.size())},
        {kVuroSessionOptionEncodeSettings, encode},
        {kVuroSessionOptionDeviceInfo, device},
        {kVuroSessionOptionScreenPriority, int64_t(1)},
    };
    std::shared_ptr<VuroVirtualDisplaySession> session;
    int32_t created = VuroVirtualDisplaySessionRemoteCreate(options, &session);
    // The file already exists at this point, so it is removed when no session will write to it.
    if (created != 0) {
        log.log("VuroVirtualDisplaySessionRemoteCreate failed, err=%d\n", created);
        core::WatchFileSystem::removeTree(m_screenRecordingfileName);
        return;
    }
    m_vuroSession = session;
    std::weak_ptr<KPRFGlanceViewController> weak = self<KPRFGlanceViewController>();
    // Logs on whatever thread the service uses, but touches members only on the main queue. If A
    // is started and stopped and then B is started, a late success from A finds `m_vuroSession`
    // equal to B, and B's started flag stays as it was.
    auto completion = [weak, session](int32_t status) {
        if (status != 0) {
            core::Log::defaultLog().log("Server session failed to start, err=%d\n", status);
            if (status == kVuroErrorSessionInProgress)
                core::Log::defaultLog().log("Another screen session is already in progress\n");
        }
        core::DispatchQueue::main()->async([weak, session, status] {
            auto s = weak.lock();
            if (s && s->m_vuroSession == session)
                s->m_screenRecordingStarted = status == 0;
        });
    };
    // A session without a start operation is reported through the same error path. The session is
    // kept after a failed start; with the started flag still false, the next stop removes the
    // file.
    int32_t started = session->hasStartOperation() ? session->start(options, completion) : kVuroErrorUnsupported;
    if (started != 0)
        log.log("VuroVirtualDisplaySessionStart failed, err=%d\n", started);
}

void KPRFGlanceViewController::_stopScreenCapture()
{
    if (!m_vuroSession)
        return;
    if (m_vuroSession->hasStopOperation())
        m_vuroSession->stop();
    // From here a start result still on its way no longer matches the current session and cannot
    // raise the flag.
    m_vuroSession.reset();
    // A recording that never started saved nothing: no sheet says otherwise, and its empty file goes.
    if (!m_screenRecordingStarted) {
        core::WatchFileSystem::removeTree(m_screenRecordingfileName);
        return;
    }
    m_screenRecordingStarted = false;
    // No completion is passed, so `m_didPresentModal` stays unset and `viewWillDisappear` does not
    // dismiss this sheet on its account.
    presentViewController(actionControllerScreenRecording(), true);
}

// The message is built from the stored path at the time of the call, so it must run before another
// recording replaces that path. The OK item has an empty handler because there is nothing left to
// do.
std::shared_ptr<KPRFActionSheetController> KPRFGlanceViewController::actionControllerScreenRecording()
{
    auto ok = ZUICActionSheetItem::actionWithTitle("OK", 1, ZUICActionSheetItem::ActionHandler{});
    return KPRFActionSheetController::actionSheetControllerWithActions(
        {ok}, std::nullopt, "Screen recording saved in " + m_screenRecordingfileName);
}

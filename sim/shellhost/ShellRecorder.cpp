/*
 * Takes a snapshot of the watch's settings at the start, records system-wide posts in between, and
 * takes a second snapshot at the end to set beside the first. Requests made to the platform are
 * not followed as they happen: finish() reads them from the services' own lists. m_mutex guards
 * the posts and events, which the post handler and note() add to and finish() copies. start() has
 * to come before finish(), or "before" is empty and no posts are heard.
 */
#include <Core/Date.h>
#include <Core/DispatchQueue.h>
#include <Core/Preferences.h>
#include <Core/WatchFileSystem.h>
#include <Merrow/MRLSNavigationService.h>
#include <Merrow/MRLSWaterLock.h>
#include <Radios/RadioPreferences.h>
#include <Services/KFMCompanionLocatorConnection.h>
#include <Services/KMCAudioRouteTable.h>
#include <Services/KPSManager.h>
#include <Services/NotificationSettingsState.h>
#include <Services/ProfileConnection.h>
#include <Services/SensitiveURL.h>
#include <Services/Tallybook.h>
#include <System/NotifyService.h>
#include <sim/shellhost/ShellRecorder.h>

namespace {
// These are the names of posts to listen for, not preference keys; settings() reads the values
// separately. A name added here is registered by start() with no other change.
const char* const kWatchedNames[] = {
    "com.tamber.lobbor.ringerstate",
    "com.tamber.Quickdeck.kTheaterModeSetting",
    "com.tamber.Merrow.kDisallowWakeGestureSetting",
    "com.tamber.Quickdeck.kSilentModePreviousState",
    "com.tamber.Quickdeck.kWristRaisePreviousState",
    "com.tamber.Quickdeck.kSilentModeChanged",
    "com.tamber.Quickdeck.kWakeOnRaiseChanged",
};

// Synchronizes first, so that a change made elsewhere is seen. Without it "before" and "after"
// could both come from an older loaded copy.
bool preference(const char* domain, const char* key)
{
    auto prefs = core::Preferences::forDomain(domain);
    prefs->synchronize();
    return prefs->boolValue(key);
}

core::Array strings(const std::vector<std::string>& list)
{
    std::vector<core::Value> values(list.begin(), list.end());
    return core::Array(std::move(values));
}
}

// start() calls shared_from_this, which needs an object already owned by a shared_ptr.
std::shared_ptr<ShellRecorder> ShellRecorder::create()
{
    return std::make_shared<ShellRecorder>();
}

// m_tokens holds just the registrations that succeeded, so no failed one is cancelled here.
ShellRecorder::~ShellRecorder()
{
    auto notify = sys::NotifyService::shared();
    for (int token : m_tokens)
        notify->cancel(token);
}

// Reads everything afresh and stores nothing, so start() and finish() can share it. It must not
// take m_mutex: finish() calls it with the lock held, and a std::mutex cannot be locked twice by
// one thread.
core::Dictionary ShellRecorder::settings()
{
    // Starts at 1, the same ringing default the delegate seeds for a watch without a switch, in
    // case getState does not fill it in.
    uint64_t ringer = 1;
    sys::NotifyService::shared()->getState("com.tamber.lobbor.ringerstate", &ringer);
    return core::Dictionary{
        {"airplaneMode", preference(kRadioPreferencesDomain, kRadioPreferencesAirplaneModeKey)},
        {"doNotDisturb", NotificationSettingsState::shared()->behaviorOverrideStatus() ==
                             NotificationSettingsOverrideEnabledUntilTransition},
        {"ringerState", static_cast<int64_t>(ringer)},
        {"theaterMode", preference("com.tamber.Quickdeck", "kTheaterModeSetting")},
        {"wakeGestureDisallowed", preference("com.tamber.Merrow", "kDisallowWakeGestureSetting")},
        {"silentModePreviousState", preference("com.tamber.Quickdeck", "kSilentModePreviousState")},
        {"wristRaisePreviousState", preference("com.tamber.Quickdeck", "kWristRaisePrevousState")},
        {"silentModeChanged", preference("com.tamber.Quickdeck", "kSilentModeChanged")},
        {"wakeOnRaiseChanged", preference("com.tamber.Quickdeck", "kWakeOnRaiseChanged")},
        {"theaterConfirmationSeen", preference("com.tamber.Quickdeck", "kKPRFTheaterModeConfirmationDialogSeen")},
        {"waterLock", MRLSWaterLock::isWaterLockOn()},
        {"deviceLocked", ProfileConnection::sharedConnection()->isDeviceLocked()},
    };
}

// Call it once: a second call would overwrite m_before and register the names again, so that posts
// would be recorded twice.
void ShellRecorder::start()
{
    m_before = settings();
    std::weak_ptr<ShellRecorder> weak = shared_from_this();
    auto notify = sys::NotifyService::shared();
    for (const char* name : kWatchedNames) {
        int token = 0;
        // The handler holds the recorder weakly, so a registration does not keep it alive and a
        // late post is dropped. A name that fails to register is passed over and leaves no token.
        if (notify->registerDispatch(name, &token, core::DispatchQueue::main(), [weak](const sys::NotifyPost& post) {
                auto self = weak.lock();
                if (!self)
                    return;
                std::lock_guard lock(self->m_mutex);
                self->m_posts.push_back(core::Dictionary{{"name", post.name},
                                                         {"state", static_cast<int64_t>(post.state)},
                                                         {"pid", static_cast<int64_t>(post.pid)}});
            }) == sys::NotifyService::kStatusOK)
            m_tokens.push_back(token);
    }
}

void ShellRecorder::note(const std::string& event)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
}

// Copies the posts and events instead of moving them, so a second call gives them again, with
// newer settings beside them.
core::Dictionary ShellRecorder::finish()
{
    std::vector<core::Value> pushes;
    for (const auto& push : Tallybook::recordedPushes())
        pushes.push_back(core::Dictionary{{"key", push.key}, {"value", push.value}});
    std::vector<core::Value> syncs;
    for (const auto& request : KPSManager::recordedRequests()) {
        std::vector<std::string> keys(request.keys.begin(), request.keys.end());
        syncs.push_back(core::Dictionary{{"kind", request.kind == KPSManager::Kind::Synchronize ? "synchronize" : "backup"},
                                         {"domain", request.domain},
                                         {"keys", strings(keys)}});
    }
    std::vector<std::string> pings;
    for (auto request : KFMCompanionLocatorConnection::sharedDeviceConnection()->requests())
        pings.push_back(request == KFMCompanionLocatorConnection::Request::Sound ? "sound" : "soundAndLights");
    auto routes = KMCAudioRouteTable::shared();
    std::vector<std::string> recordings;
    // A directory that cannot be listed gives an empty list. rfind at position 0 tests the prefix:
    // "screencapture_1" becomes "/tmp/screencapture_1", while "my_screencapture_1" is passed over.
    if (auto files = core::WatchFileSystem::listDirectory("/tmp"))
        for (const auto& name : *files)
            if (name.rfind("screencapture_", 0) == 0)
                recordings.push_back("/tmp/" + name);
    auto navigation = MRLSNavigationService::sharedService();
    // Taken after the service lists are gathered, so posts are held up just while the result is
    // built.
    std::lock_guard lock(m_mutex);
    // "pickedRoute" has three forms: an empty value when no route is picked, "" when the route has
    // no name, and otherwise its name.
    return core::Dictionary{
        {"before", m_before},
        {"after", settings()},
        {"systemWidePosts", core::Array(m_posts)},
        {"statistics", core::Array(std::move(pushes))},
        {"companionSyncs", core::Array(std::move(syncs))},
        {"pings", strings(pings)},
        {"routePicks", strings(routes->pickRequests())},
        {"pickedRoute", routes->pickedRoute() ? core::Value(routes->pickedRoute()->name().value_or(""))
                                              : core::Value()},
        {"lockCount", static_cast<int64_t>(ProfileConnection::sharedConnection()->lockCount())},
        {"navigations", static_cast<int64_t>(navigation->navigationCount())},
        {"recordings", strings(recordings)},
        {"openedLocations", strings(SensitiveURL::openedURLs())},
        {"events", core::Array(m_events)},
    };
}

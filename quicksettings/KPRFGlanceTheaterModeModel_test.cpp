/*
 * Runs the theater mode model against a test watch and compares the ringer, the wake gesture and
 * the remembered preferences before, during and after. Notifications are handled only when the
 * watch settles, so a check placed before settle() sees the direct effect of a call and one placed
 * after it sees what the handlers did. One test swaps the model for a new one midway, and another
 * makes the preference folder unusable. The last test covers the mute model that theater mode
 * relies on.
 */
#include <Core/Preferences.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <System/NotifyService.h>
#include <System/SystemReset.h>
#include <fstream>
#include <gtest/gtest.h>
#include <quicksettings/KPRFGlanceTheaterModeModel.h>
#include <quicksettings/KPRFQuickdeckKeys.h>
#include <quicksettings/testing/QuickpaneTestWatch.h>

namespace {

// The watch around the model: the ringer as the system keeps it, the wake gesture as the shell stores it, and
// what was posted system-wide.
struct TheaterWatch : QuickpaneTestWatch {
    TheaterWatch()
    {
        sys::SystemReset::resetForTesting();
        notify = sys::NotifyService::shared();
        notify->setState(KPRFRingerStateNotification, 1);
        // The ringer's notification is left out on purpose of these names, so muting and unmuting
        // add nothing to posts.
        for (const char* name : {KPRFTheaterModeEnabledNotification, KPRFActivateWristDisabledNotification,
                                 KPRFSilentModePreviousStateNotification, KPRFWakeOnRaisePreviousStateNotification,
                                 KPRFSilentModeUpdatedNotification, KPRFWakeOnRaiseUpdatedNotification}) {
            int token = 0;
            notify->registerDispatch(name, &token, core::DispatchQueue::main(),
                                     [this](const sys::NotifyPost& post) { posts.push_back(post.name); });
        }
    }
    // The destructor body runs while posts still exists, which the handlers above reach through
    // this.
    ~TheaterWatch() { sys::SystemReset::resetForTesting(); }

    // Someone else (the wearer, the switch, the settings app) changes the ringer or the gesture.
    void setRinger(bool ringing)
    {
        // The state is set before the post, so that whoever reads it in response gets the new
        // value.
        notify->setState(KPRFRingerStateNotification, ringing ? 1 : 0);
        notify->post(KPRFRingerStateNotification);
        settle();
    }
    void setWakeDisallowed(bool disallowed)
    {
        auto prefs = core::Preferences::forDomain(KPRFActivateWristDisabledDomain);
        prefs->setValue(KPRFActivateWristDisabledKey, disallowed);
        prefs->synchronize();
        notify->post(KPRFActivateWristDisabledNotification);
        settle();
    }
    uint64_t ringer() const
    {
        // Starts at a value that is neither silent nor ringing, so a failed read cannot pass for
        // either.
        uint64_t state = 9;
        notify->getState(KPRFRingerStateNotification, &state);
        return state;
    }
    static bool stored(const char* domain, const char* key)
    {
        return KPRFGlanceTheaterModeModel::readStoredValue(domain, key);
    }
    static bool stored(const char* key) { return stored(KPRFTheaterModeDomain, key); }
    bool wakeDisallowed() const { return stored(KPRFActivateWristDisabledDomain, KPRFActivateWristDisabledKey); }

    std::shared_ptr<sys::NotifyService> notify;
    std::vector<std::string> posts;
};

// The cases below fill this by position, so the order of the fields matters: first the two saved
// states, then the two updated marks.
struct Remembered {
    bool silentPrevious, wakePrevious, silentChanged, wakeChanged;
};

// Reads the preferences and not the model, because a later model has only these to work from.
Remembered remembered()
{
    return {TheaterWatch::stored(KPRFSilentModePreviousStateKey), TheaterWatch::stored(KPRFWakeOnRaisePreviousStateKey),
            TheaterWatch::stored(KPRFSilentModeUpdatedKey), TheaterWatch::stored(KPRFWakeOnRaiseUpdatedKey)};
}

}

TEST(TheaterMode, OnAndOffFromEachStartingPoint)
{
    struct Case {
        const char* name;
        bool ringing, wakeDisallowed;           // before theater mode
        std::function<void(TheaterWatch&)> during;
        Remembered whileOn;                      // after the echoes have come back
        uint64_t ringerAfter;
        bool wakeDisallowedAfter;
    };
    // With the ringer already silent, true is saved and no ignore flag is set, so the model's own
    // muting sets the updated mark and the ringer ends at 0. When the wearer unsilences, the first
    // notification has used up the flag and the wearer's sets the mark, so turning off leaves the
    // ringer at 1. The gesture cases work the same way.
    const Case cases[] = {
        {"ringer on, raise to wake allowed", true, false, {}, {false, false, false, false}, 1, false},
        {"ringer already silent", false, false, {}, {true, false, true, false}, 0, false},
        {"raise to wake already off", true, true, {}, {false, true, false, true}, 1, true},
        {"wearer unsilences during theater", true, false, [](TheaterWatch& w) { w.setRinger(true); },
         {false, false, true, false}, 1, false},
        {"wearer allows raise to wake during theater", true, false, [](TheaterWatch& w) { w.setWakeDisallowed(false); },
         {false, false, false, true}, 1, false},
    };
    for (const auto& c : cases) {
        TheaterWatch watch;
        watch.setRinger(c.ringing);
        if (c.wakeDisallowed)
            watch.setWakeDisallowed(true);
        // Built after the starting states are in place, so the notifications from setting them up
        // are not taken for changes during theater mode.
        auto model = KPRFGlanceTheaterModeModel::create();
        watch.settle();
        model->setTheaterModeEnabled(true);
        EXPECT_TRUE(model->isTheaterModeEnabled()) << c.name;
        // Checked before settling: the ringer state itself changes at once, while the handlers
        // have yet to run.
        EXPECT_EQ(watch.ringer(), 0u) << c.name << ": theater silences the ringer";
        EXPECT_TRUE(watch.wakeDisallowed()) << c.name;
        // Delivers the notifications of the model's own writes, which must clear both ignore flags
        // before the wearer acts.
        watch.settle();
        EXPECT_FALSE(model->shouldIgnoreInitialMuteChange()) << c.name;
        EXPECT_FALSE(model->shouldIgnoreInitialWakeOnRaiseChange()) << c.name;
        if (c.during)
            c.during(watch);
        auto on = remembered();
        EXPECT_EQ(on.silentPrevious, c.whileOn.silentPrevious) << c.name;
        EXPECT_EQ(on.wakePrevious, c.whileOn.wakePrevious) << c.name;
        EXPECT_EQ(on.silentChanged, c.whileOn.silentChanged) << c.name;
        EXPECT_EQ(on.wakeChanged, c.whileOn.wakeChanged) << c.name;

        model->setTheaterModeEnabled(false);
        watch.settle();
        EXPECT_EQ(watch.ringer(), c.ringerAfter) << c.name;
        EXPECT_EQ(watch.wakeDisallowed(), c.wakeDisallowedAfter) << c.name;
        auto off = remembered();
        // Nothing may stay behind for the next session, whichever way this one went.
        EXPECT_FALSE(off.silentPrevious || off.wakePrevious || off.silentChanged || off.wakeChanged) << c.name;
        EXPECT_FALSE(model->areTheaterModeDependentNotificationsRegistered()) << c.name;
        EXPECT_FALSE(TheaterWatch::stored(KPRFTheaterModeEnabledKey)) << c.name;
    }
}

TEST(TheaterMode, TurningOnTwiceRemembersTheSilencedStates)
{
    TheaterWatch watch;
    auto model = KPRFGlanceTheaterModeModel::create();
    model->setTheaterModeEnabled(true);
    watch.settle();
    // By now the ringer is silent and the gesture disallowed, so this second call saves true for
    // both in place of the false saved by the first.
    model->setTheaterModeEnabled(true);
    watch.settle();
    EXPECT_TRUE(TheaterWatch::stored(KPRFSilentModePreviousStateKey));
    EXPECT_TRUE(TheaterWatch::stored(KPRFWakeOnRaisePreviousStateKey));
}

TEST(TheaterMode, ALaterModelTurnsOffWithWhatAnEarlierOneRemembered)
{
    TheaterWatch watch;
    {
        // The inner scope destroys the first model while theater mode is on, leaving only the
        // stored values behind.
        auto first = KPRFGlanceTheaterModeModel::create();
        first->setTheaterModeEnabled(true);
        watch.settle();
    }
    // Finds the setting stored as on and registers for changes by itself. The saved states are
    // false and no updated mark is set, so turning off brings the ringer back to 1 and allows the
    // gesture again.
    auto second = KPRFGlanceTheaterModeModel::create();
    EXPECT_TRUE(second->isTheaterModeEnabled());
    EXPECT_TRUE(second->areTheaterModeDependentNotificationsRegistered());
    watch.settle();
    second->setTheaterModeEnabled(false);
    watch.settle();
    EXPECT_EQ(watch.ringer(), 1u);
    EXPECT_FALSE(watch.wakeDisallowed());
}

TEST(TheaterMode, StoredWritesPostOnlyWhenSynchronizedButAlwaysSyncTheCompanion)
{
    TheaterWatch watch;
    auto model = KPRFGlanceTheaterModeModel::create();
    watch.settle();
    model->setTheaterModeEnabled(true);
    watch.settle();
    // Two saved states, the gesture and the setting make four. The updated marks are not written,
    // as both ignore flags absorbed the model's own notifications.
    EXPECT_EQ(watch.posts.size(), 4u) << "previous states, wake gesture and theater setting";
    EXPECT_EQ(KPSManager::recordedRequests().size(), 4u);

    // The preference folder becomes unusable: synchronizing fails from now on.
    watch.posts.clear();
    // Both records are emptied so that the counts below cover only the turn off.
    KPSManager::resetRecordForTesting();
    auto folder = core::WatchPath::hostPath(core::Preferences::kDirectory);
    ASSERT_TRUE(folder);
    core::WatchFileSystem::removeHostTree(*folder);
    // A plain file now stands where the folder was, so the folder cannot simply be created again
    // by the next write.
    std::ofstream(*folder) << "not a folder";
    model->setTheaterModeEnabled(false);
    watch.settle();
    EXPECT_TRUE(watch.posts.empty());
    // The four remembered values and the setting; the gesture reads as allowed now that nothing can be read,
    // so it is not restored.
    EXPECT_EQ(KPSManager::recordedRequests().size(), 5u);
    // The model's own flag follows the call even though the setting could not be stored.
    EXPECT_FALSE(model->isTheaterModeEnabled());
}

TEST(TheaterMode, TheConfirmationIsSeenOnceAndBackedUp)
{
    TheaterWatch watch;
    auto model = KPRFGlanceTheaterModeModel::create();
    // The model starts with the dialog not seen, and false changes nothing, so no request may go
    // out.
    model->setConfirmationDialogSeen(false);
    EXPECT_TRUE(KPSManager::recordedRequests().empty());
    model->setConfirmationDialogSeen(true);
    // The repeated call returns early, which is why just one request is expected, and it is a
    // backup and not a sync.
    model->setConfirmationDialogSeen(true);
    ASSERT_EQ(KPSManager::recordedRequests().size(), 1u);
    EXPECT_EQ(KPSManager::recordedRequests()[0].kind, KPSManager::Kind::Backup);
    EXPECT_TRUE(model->wasConfirmationDialogSeen());
    EXPECT_TRUE(TheaterWatch::stored(KPRFTheaterModeConfirmationDialogSeenKey));
    EXPECT_TRUE(watch.posts.empty());
}

TEST(SilentMode, TheStateFollowsTheRingerNotification)
{
    TheaterWatch watch;
    auto mute = KPRFGlanceMuteModel::create();
    EXPECT_FALSE(mute->isMuted());
    // Writes the ringer state but not the model's own copy, which is renewed when the notification
    // is handled. State 0 then reads as muted, and state 1 from setRinger(true) as not muted.
    mute->setMuted(true);
    EXPECT_FALSE(mute->isMuted()) << "the old value until the post comes back";
    watch.settle();
    EXPECT_TRUE(mute->isMuted());
    EXPECT_EQ(watch.ringer(), 0u);
    watch.setRinger(true);
    EXPECT_FALSE(mute->isMuted());
}

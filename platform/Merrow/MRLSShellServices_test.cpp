/*
 * Exercises the shell's services: alert suppression, view on wake, connection status, water lock,
 * orientation, eco mode, the power reserve confirmation and navigation. Several of them are
 * process-wide singletons, so those tests reset the shared state before they start, and most do so
 * again at the end to leave nothing for the next one. Where callbacks travel through a queue, a
 * core::VirtualTime stands in for the clock and advance() runs the waiting work, which lets a test
 * check the state both before and after delivery.
 */
#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Core/Preferences.h>
#include <Core/RunLoop.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/Thread.h>
#include <Core/VirtualClock.h>
#include <Merrow/MRLSConnectionStatusService.h>
#include <Merrow/MRLSDeviceOrientation.h>
#include <Merrow/MRLSModalAppAlertSuppressionAssertion.h>
#include <Merrow/MRLSNavigationService.h>
#include <Merrow/MRLSShutdownForEcoMode.h>
#include <Merrow/MRLSViewOnWakeService.h>
#include <Merrow/MRLSWaterLock.h>
#include <Merrow/MUISPresentPowerReserveConfirmationAlert.h>
#include <Merrow/PowerReserve.h>
#include <Services/UserNotificationAlertCenter.h>
#include <System/WearerDispatch.h>
#include <gtest/gtest.h>

using services::UserNotificationAlertCenter;
using services::UserNotificationResponse;

namespace {

// A null service leaves the service name out of the options altogether, which is how the
// suppression test makes an alert that names no service.
core::Dictionary alertOf(const char* service)
{
    core::MutableDictionary options;
    options.set("header", "Title");
    if (service)
        options.set(MRLSUserNotificationAlertServiceName, service);
    return options.build();
}

}

TEST(AlertSuppression, OnlyTheAllowedServicesAlertWhileItIsHeld)
{
    auto center = UserNotificationAlertCenter::create();
    auto suppression = MRLSModalAppAlertSuppressionAssertion::initWithAllowedServices(
        {"com.tamber.merrow.shutdown", "com.tamber.Checkwell"}, center);
    struct Case {
        const char* service;
        bool shown;
    };
    // The last two cases fix the edges of the match: an alert without a service name is refused,
    // and so is "com.tamber.checkwell", because names are compared with case.
    const Case cases[] = {
        {"com.tamber.Checkwell", true}, {"com.tamber.merrow.shutdown", true}, {"com.tamber.other", false},
        {nullptr, false}, {"com.tamber.checkwell", false},
    };
    for (const auto& c : cases) {
        // A fresh error for each case, so an error left by a refused alert cannot satisfy the
        // check of a later one.
        core::ErrorPtr error;
        auto alert = center->createAlert(alertOf(c.service), 0, 0, &error);
        EXPECT_EQ(alert != nullptr, c.shown) << (c.service ? c.service : "(no service)");
        if (!c.shown) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), services::UserNotificationAlert::Suppressed);
        }
    }

    suppression->invalidate();
    EXPECT_FALSE(suppression->isValid());
    EXPECT_TRUE(center->createAlert(alertOf("com.tamber.other"), 0, 0, nullptr)) << "suppression ended";
    suppression->invalidate();   // twice is harmless
    EXPECT_FALSE(center->isSuppressed());
}

TEST(AlertSuppression, DroppingTheAssertionEndsIt)
{
    auto center = UserNotificationAlertCenter::create();
    {
        // An empty allowed list still counts as suppression. The inner scope destroys the
        // assertion without calling invalidate, so the check after it covers the destructor's
        // path.
        auto suppression = MRLSModalAppAlertSuppressionAssertion::initWithAllowedServices({}, center);
        EXPECT_TRUE(center->isSuppressed());
    }
    EXPECT_FALSE(center->isSuppressed());
}

TEST(ViewOnWake, TheLatestRequestIsShownAndWakingTellsTheProcess)
{
    MRLSViewOnWakeService::resetSharedForTesting();
    auto service = MRLSViewOnWakeService::sharedInstance();
    EXPECT_FALSE(service->setViewOnWake("", "id", true));
    EXPECT_TRUE(service->setViewOnWake("com.tamber.Checkwell", "A", true));
    // The requests now stand as Checkwell, Other, and the last one wins.
    EXPECT_TRUE(service->setViewOnWake("com.tamber.Other", "B", true));
    EXPECT_EQ(service->bundleToShowOnWake(), "com.tamber.Other");
    // Withdrawing removes Other's entry alone, so Checkwell's older request, still in the list
    // with its identifier "A", becomes the last one again.
    service->setViewOnWake("com.tamber.Other", "B", false);
    EXPECT_EQ(service->bundleToShowOnWake(), "com.tamber.Checkwell");
    EXPECT_EQ(service->requestIdentifierFor("com.tamber.Checkwell"), "A");

    // Starts empty, so the later comparison fails both when no notification arrives and when it
    // arrives without a bundle.
    std::optional<std::string> woken;
    auto token = core::NotificationCenter::defaultCenter()->addObserver(
        MRLSScreenDidWakeNotification, {}, {}, [&](const core::Notification& n) {
            if (auto b = n.userInfo.get("bundleIdentifier"))
                woken = b->stringValue();
        });
    // The observer is removed right after this call, so the notification has to be delivered
    // during screenDidWake itself for woken to be set.
    EXPECT_EQ(service->screenDidWake(), "com.tamber.Checkwell");
    core::NotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(woken, "com.tamber.Checkwell");
    MRLSViewOnWakeService::resetSharedForTesting();
}

namespace {
// Records whether a date came with each status rather than the date itself; the test compares the
// time separately through lastConnection.
struct StatusObserver : MRLSConnectionStatusObserver {
    std::vector<std::pair<uint32_t, bool>> heard;   // status, had a date
    void connectionStatusDidChange(uint32_t status, std::optional<core::Date> last) override
    {
        heard.emplace_back(status, last.has_value());
    }
};
}

TEST(ConnectionStatus, ObserversHearEachChangeOnceAndTheLastConnectionIsStamped)
{
    core::VirtualTime time;
    MRLSConnectionStatusService::resetSharedForTesting();
    auto service = MRLSConnectionStatusService::sharedInstance();
    auto observer = std::make_shared<StatusObserver>();
    service->addObserver(observer);

    service->setStatus(MRLSConnectionStatusDisconnected);
    service->setStatus(MRLSConnectionStatusDisconnected);   // unchanged: nobody hears
    // Going to Disconnected is a change but not a connection, so there is no date yet.
    EXPECT_FALSE(service->lastConnection());
    // Moves the clock away from its start, so the stamp must come from the moment of connecting:
    // 60 seconds in, not 0.
    time.advance(60);
    service->setStatus(MRLSConnectionStatusConnectedWiFi);
    // Three calls to setStatus, two changes: the repeated Disconnected adds nothing. ASSERT stops
    // the test here if the count is wrong, before the entries are indexed.
    ASSERT_EQ(observer->heard.size(), 2u);
    EXPECT_EQ(observer->heard[0], std::make_pair(uint32_t(MRLSConnectionStatusDisconnected), false));
    EXPECT_EQ(observer->heard[1], std::make_pair(uint32_t(MRLSConnectionStatusConnectedWiFi), true));
    EXPECT_DOUBLE_EQ(service->lastConnection()->timeIntervalSince1970(), time.now().timeIntervalSince1970());

    // Observers are removed by raw pointer, and the status set next must leave the count at 2.
    service->removeObserver(observer.get());
    service->setStatus(MRLSConnectionStatusDisconnectPending);
    EXPECT_EQ(observer->heard.size(), 2u);
    EXPECT_STREQ(MRLSConnectionStatusName(5), "MRLSConnectionStatusDisconnectedCloudReachable");
    EXPECT_STREQ(MRLSConnectionStatusName(6), "unknown");
    MRLSConnectionStatusService::resetSharedForTesting();
}

namespace {
struct LockDelegate : MRLSWaterLockDelegate {
    int changes = 0;
    bool lockedWhenTold = false;
    void waterLockDidChange(MRLSWaterLock& lock) override
    {
        ++changes;
        // Reads the lock from inside the callback, which works because the water lock's mutex is
        // released before clients are told.
        lockedWhenTold = lock.isLocked();
    }
};
}

TEST(WaterLock, LockingTellsEveryClientOnItsQueueAndTheWearerUnlocks)
{
    core::VirtualTime time;
    MRLSWaterLock::resetForTesting();
    auto glance = std::make_shared<LockDelegate>();
    auto other = std::make_shared<LockDelegate>();
    auto a = MRLSWaterLock::create("Quickdeck", glance, core::DispatchQueue::main());
    // With no queue this client's delegate is called inside lock() itself, while the other
    // client's call waits on the main queue.
    auto b = MRLSWaterLock::create("Other", other, nullptr);

    a->lock();
    EXPECT_TRUE(MRLSWaterLock::isWaterLockOn());
    EXPECT_EQ(other->changes, 1) << "no queue: told at once";
    EXPECT_EQ(glance->changes, 0) << "main queue: told when the main run loop runs";
    // Advancing by zero moves no time but lets the main queue run what is already waiting.
    time.advance(0);
    EXPECT_EQ(glance->changes, 1);
    EXPECT_TRUE(glance->lockedWhenTold);

    // Locking again returns early and tells nobody, so the count below goes from 1 to 2 for the
    // unlock, not to 3.
    a->lock();   // already on
    MRLSWaterLock::wearerUnlocks();
    time.advance(0);
    EXPECT_EQ(glance->changes, 2);
    // Asked through the other client, since the state is shared: one unlock clears it for both.
    EXPECT_FALSE(b->isLocked());
}

TEST(DeviceOrientation, ReadsThePreferenceAndPostsWhenTheWearerChangesIt)
{
    core::TemporaryWatchRoot root;
    auto prefs = core::Preferences::forDomain(MRLSDeviceOrientation::kPreferenceDomain);
    prefs->setValue(MRLSDeviceOrientation::kInvertKey, true);
    ASSERT_TRUE(prefs->synchronize());
    // The reset comes after the preference is written, so the shared object is created anew and
    // has to read the stored value.
    MRLSDeviceOrientation::resetSharedForTesting();
    auto orientation = MRLSDeviceOrientation::sharedDeviceOrientation();
    EXPECT_TRUE(orientation->isInverted());

    int posts = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserver(
        MRLSDeviceOrientationInvertedDidChangeNotification, {}, {}, [&](const core::Notification& n) {
            ++posts;
            EXPECT_EQ(n.object.get(), orientation.get());
        });
    // It was already true from the preference, so of these two calls just the second posts, which
    // makes the expected count 1.
    orientation->setInverted(true);    // unchanged
    orientation->setInverted(false);
    core::NotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(orientation->isInverted());
    MRLSDeviceOrientation::resetSharedForTesting();
}

TEST(EcoMode, UserShutdownEntersThePowerReserveAndBadOptionsAreRefused)
{
    merrow::PowerReserve::shared().resetForTesting();
    core::MutableDictionary bad;
    // A string is not a number, so the request is refused before the power reserve is touched. The
    // check on isInPowerReserve confirms that.
    bad.set(kMRLSEcoModeUserShutdownKey, "yes");
    EXPECT_FALSE(MRLSShutdownForEcoMode(bad.build()));
    EXPECT_FALSE(merrow::PowerReserve::shared().isInPowerReserve());

    core::MutableDictionary options;
    options.set(kMRLSEcoModeUserShutdownKey, true);
    EXPECT_TRUE(MRLSShutdownForEcoMode(options.build()));
    EXPECT_TRUE(merrow::PowerReserve::shared().isInPowerReserve());
    // One request, since the refused one must not have been recorded. The ASSERT also guards the
    // index 0 used next.
    ASSERT_EQ(merrow::PowerReserve::shared().requests().size(), 1u);
    // The options are handed on unchanged, so the flag can be read back from the recorded request.
    EXPECT_EQ(merrow::PowerReserve::shared().requests()[0].get(kMRLSEcoModeUserShutdownKey), core::Value(true));
    merrow::PowerReserve::shared().resetForTesting();
}

TEST(PowerReserveConfirmation, TheWearersAnswerReachesTheCompletionOnTheMainQueue)
{
    struct Case {
        UserNotificationResponse answer;
        bool fromAnotherThread;   // the wearer's player answers on its own thread, the alert's screen on main
        bool confirmed;
    };
    // Alternate is the one answer here that confirms; Default and Cancel both decline. Each thread
    // gets one confirming and one declining answer.
    const Case cases[] = {{UserNotificationResponse::Alternate, false, true},
                          {UserNotificationResponse::Default, false, false},
                          {UserNotificationResponse::Alternate, true, true},
                          {UserNotificationResponse::Cancel, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(services::userNotificationResponseName(c.answer)) +
                     (c.fromAnotherThread ? " from another thread" : " on main"));
        core::VirtualTime time;
        auto center = UserNotificationAlertCenter::create();
        UserNotificationAlertCenter::setShared(center);
        // Three states are needed: empty means the completion has not run, which differs from an
        // answer of false.
        std::optional<bool> result;
        bool onMain = false;
        // The completion writes to locals of this loop pass by reference, so it has to run before
        // the pass ends; the advance(0) below sees to that.
        MUISPresentPowerReserveConfirmationAlert([&](bool confirmed) {
            result = confirmed;
            onMain = core::isMainThread();
        });
        auto alert = center->frontAlert();
        ASSERT_TRUE(alert) << "the confirmation shows at once";
        EXPECT_TRUE(alert->isTopMost());
        // The join makes sure the answer has been given before result is read, so the check that
        // it is still empty does not race with the other thread.
        if (c.fromAnotherThread)
            core::Thread("wearer", [&] { alert->answer(c.answer); }).join();
        else
            alert->answer(c.answer);
        // Holds for answers given on main too: the completion is queued rather than called from
        // within answer().
        EXPECT_FALSE(result) << "the completion waits for the main queue";
        time.advance(0);   // the main queue runs the hop the answer made
        EXPECT_EQ(result, c.confirmed);
        EXPECT_TRUE(onMain);
        UserNotificationAlertCenter::setShared(nullptr);
    }
}

TEST(NavigationService, NavigatingRecordsTheLocationAndCompletes)
{
    MRLSNavigationService::resetSharedForTesting();
    bool completed = false;
    MRLSNavigationService::sharedService()->navigateToLocation(0, std::nullopt, false, [&] { completed = true; });
    // No queue has to run first, because navigateToLocation calls the completion before it
    // returns.
    EXPECT_TRUE(completed);
    // 0 is a real location, distinct from the empty optional a fresh service answers.
    EXPECT_EQ(MRLSNavigationService::sharedService()->currentLocation(), 0u);
    MRLSNavigationService::resetSharedForTesting();
}

TEST(MRLSDeviceOrientation, TheWearersWearSideStepTurnsTheScreen)
{
    core::VirtualTime time;
    MRLSDeviceOrientation::resetSharedForTesting();
    auto orientation = MRLSDeviceOrientation::sharedDeviceOrientation();
    // Fixes the starting side whatever the stored preference says.
    orientation->setInverted(false);
    struct Case {
        const char* wrist;
        const char* crown;
        bool inverted;
    };
    // From the left wrist with the crown on the right.
    const Case cases[] = {{"", "left", true}, {"right", "", false}, {"", "right", true}, {"left", "right", false}};
    // The cases build on each other, each changing the sides left by the one before. The screen is
    // expected inverted when wrist and crown are on the same side: moving the crown left on the
    // left wrist gives true, then changing to the right wrist gives false.
    for (const auto& c : cases) {
        // A side the case leaves blank is not sent, so the earlier setting for it must stay in
        // force.
        core::MutableDictionary fields;
        if (*c.wrist)
            fields.set("wrist", c.wrist);
        if (*c.crown)
            fields.set("crown", c.crown);
        sys::WearerDispatch::shared()->dispatch({"wearSide", fields.build()});
        // Gives work queued by the step time to run before the orientation is read.
        time.advance(0.01);
        EXPECT_EQ(orientation->isInverted(), c.inverted) << c.wrist << "/" << c.crown;
    }
    MRLSDeviceOrientation::resetSharedForTesting();
}

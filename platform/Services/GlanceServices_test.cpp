/*
 * Exercises the companion locator, audio routes, passcode connection, do-not-disturb settings,
 * screen recording and settings URLs. Most tests read a small inline profile or reset a shared
 * object, act on the service, then move a virtual clock so that delayed work happens without real
 * waiting. Replies that come from worker threads are awaited by polling. Shared state has to be
 * reset or replaced, since the tests run in one process.
 */
#include <Core/DeviceProfile.h>
#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/TempFiles.h>
#include <Core/VirtualClock.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Services/KFMCompanionLocatorConnection.h>
#include <Services/KMCAudioRouteTable.h>
#include <Services/KMCAudioRoutingManager.h>
#include <Services/NotificationSettingsGateway.h>
#include <Services/NotificationSettingsObserver.h>
#include <Services/NotificationSettingsState.h>
#include <Services/ProfileConnection.h>
#include <Services/SensitiveURL.h>
#include <Services/VuroVirtualDisplaySession.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {
// Bad JSON is reported with the parser's message but does not end the test, and callers
// dereference the result at once. Pass only text that parses; wrong sections inside valid JSON are
// what the tests vary.
std::shared_ptr<const core::DeviceProfile> profile(const char* json)
{
    core::ErrorPtr error;
    auto p = core::DeviceProfile::fromJson(json, "test.json", &error);
    EXPECT_TRUE(p) << (error ? error->localizedDescription() : "");
    return p;
}

// Virtual time does not wait for real threads, so this yields until the predicate holds. The bound
// of 5,000,000 rounds turns a lost callback into a failed expectation after the call instead of a
// hang.
template <typename Pred>
void waitForWorker(Pred done)
{
    for (int i = 0; i < 5000000 && !done(); ++i)
        std::this_thread::yield();
}
}

TEST(CompanionLocator, RepliesAfterTheProfilesDelayOrNever)
{
    struct Case {
        const char* json;
        std::optional<double> delay;
        int64_t code;
    };
    // The second and third cases differ: an explicit null means no reply ever comes, while a
    // missing section falls back to a delay of 1 second and code 0.
    const Case cases[] = {
        {R"({"companion": {"pingReplyDelay": 2.5, "pingReplyCode": 3}})", 2.5, 3},
        {R"({"companion": {"pingReplyDelay": null}})", std::nullopt, 0},
        {R"({})", 1.0, 0},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        core::ErrorPtr error;
        auto connection = KFMCompanionLocatorConnection::fromProfile(*profile(c.json), &error);
        EXPECT_FALSE(error) << c.json;
        EXPECT_EQ(connection->replyDelay(), c.delay) << c.json;
        // -1 stands for no reply yet and differs from the expected codes 3 and 0. The callback
        // shares ownership of the value, so a late reply still writes to live memory.
        auto reply = std::make_shared<std::atomic<int64_t>>(-1);
        connection->playSoundOnCompanionWithCompletion([reply](int64_t v) { *reply = v; });
        // Goes just past the deadline: 2.51 s for a delay of 2.5 and 1.01 s for the default.
        // Without a delay 30.01 s go by, and the value must still be -1.
        time.advance(c.delay.value_or(30) + 0.01);
        if (c.delay) {
            waitForWorker([&] { return *reply != -1; });
            EXPECT_EQ(*reply, c.code) << c.json;
        } else {
            EXPECT_EQ(*reply, -1) << c.json;
        }
        // The request is recorded even when no reply follows.
        EXPECT_EQ(connection->requests().size(), 1u);
    }
    // One example each of a negative delay, an unknown key and a value of the wrong type.
    for (const char* bad : {R"({"companion": {"pingReplyDelay": -1}})", R"({"companion": {"ping": 1}})",
                            R"({"companion": {"pingReplyDelay": "soon"}})"}) {
        core::ErrorPtr error;
        KFMCompanionLocatorConnection::fromProfile(*profile(bad), &error);
        EXPECT_TRUE(error) << bad;
    }
}

TEST(AudioRoutes, ProfileRoutesAndWhatAPickDoes)
{
    core::VirtualTime time;
    core::ErrorPtr error;
    auto table = KMCAudioRouteTable::fromProfile(*profile(R"({"audio": {"routes": [
        {"name": "Watch", "speaker": true, "systemRoute": "Speaker", "picked": true},
        {"name": "Buds", "bluetoothDevice": "aa:bb", "pickDelay": 2},
        {"name": "Car", "bluetoothDevice": "cc:dd", "pick": "fail"},
        {"systemRoute": "Line out", "pick": "silent"},
        {"name": ""}]}})"), &error);
    ASSERT_FALSE(error);
    KMCAudioRouteTable::setShared(table);
    auto routes = table->routes();
    ASSERT_EQ(routes.size(), 5u);
    std::vector<bool> pickable;
    for (auto& r : routes)
        pickable.push_back(r->isUserPickableRoute());
    // The last route has neither a Bluetooth device nor a system route and cannot be picked. The
    // fourth has no name either, but its system route is enough.
    EXPECT_EQ(pickable, (std::vector<bool>{true, true, true, true, false}));

    auto manager = KMCAudioRoutingManager::create();
    EXPECT_EQ(manager->virtualAudioRoutes().size(), 4u) << "without the speaker unless its route is enabled";
    manager->beginObservingAudioRoutes();
    std::vector<std::string> heard;
    auto token = core::NotificationCenter::defaultCenter()->addObserver(
        "", manager, {}, [&](const core::Notification& n) { heard.push_back(n.name); });
    manager->pickVirtualAudioRoute(routes[1]);
    // The second route takes 2 s to be picked: at 1.9 s the first is still the picked one, at 2.1
    // s the change has happened.
    time.advance(1.9);
    EXPECT_TRUE(routes[0]->isPicked());
    time.advance(0.2);
    EXPECT_TRUE(routes[1]->isPicked());
    // Neither the failing nor the silent pick moves the selection away from the second route. Only
    // the failing one is announced, so two notifications are heard in total: the earlier change,
    // then one failure.
    manager->pickVirtualAudioRoute(routes[2]);
    manager->pickVirtualAudioRoute(routes[3]);
    time.advance(30);
    EXPECT_TRUE(routes[1]->isPicked());
    EXPECT_EQ(heard, (std::vector<std::string>{KMCVirtualAudioRoutesDidChangeNotification,
                                               KMCPairedBluetoothAudioDeviceFailedToConnectNotification}));
    // The handler refers to the local `heard`, so it must be removed before the test returns.
    // Clearing the shared table keeps these routes from reaching later tests.
    core::NotificationCenter::defaultCenter()->removeObserver(token);
    KMCAudioRouteTable::setShared(nullptr);

    // An unknown pick outcome, two routes picked at once and an unknown key are each refused.
    for (const char* bad : {R"({"audio": {"routes": [{"pick": "maybe"}]}})",
                            R"({"audio": {"routes": [{"picked": true}, {"picked": true}]}})",
                            R"({"audio": {"routes": [{"volume": 3}]}})"}) {
        core::ErrorPtr e;
        auto fallback = KMCAudioRouteTable::fromProfile(*profile(bad), &e);
        EXPECT_TRUE(e) << bad;
        EXPECT_EQ(fallback->routes().size(), 1u) << "a wrong section leaves only the speaker";
    }
}

TEST(ProfileConnection, PasscodeObserversAndLocking)
{
    struct Observer : ProfileConnectionObserver {
        int heard = 0;
        void profileConnectionDidReceivePasscodeChangedNotification(ProfileConnection&) override { ++heard; }
    };
    core::VirtualTime time;
    core::ErrorPtr error;
    auto connection = ProfileConnection::fromProfile(*profile(R"({"passcode": {"set": true}})"), &error);
    EXPECT_TRUE(connection->isPasscodeSet());
    auto observer = std::make_shared<Observer>();
    connection->addObserver(observer);
    // The profile already set the passcode, so this call changes nothing; only the next one, to
    // false, is counted.
    connection->setPasscodeSet(true);
    connection->setPasscodeSet(false);
    time.advance(0);
    EXPECT_EQ(observer->heard, 1) << "only a change is told";
    connection->removeObserver(observer.get());
    connection->setPasscodeSet(true);
    time.advance(0);
    EXPECT_EQ(observer->heard, 1);
    connection->lockDeviceImmediately(true);
    EXPECT_TRUE(connection->isDeviceLocked());
    EXPECT_EQ(connection->lockCount(), 1u);
    ProfileConnection::fromProfile(*profile(R"({"passcode": {"set": "yes"}})"), &error);
    EXPECT_TRUE(error);
}

TEST(DoNotDisturb, TheGatewayAsksAndObserversHearOnTheMainQueue)
{
    struct Delegate : NotificationSettingsObserverDelegate {
        std::vector<int64_t> heard;
        void observerNoteAlertBehaviorOverridesChanged(NotificationSettingsObserver&, int64_t o) override
        {
            heard.push_back(o);
        }
    };
    core::VirtualTime time;
    NotificationSettingsState::resetSharedForTesting();
    auto delegate = std::make_shared<Delegate>();
    auto observer = NotificationSettingsObserver::create(delegate, 270);
    auto gateway = NotificationSettingsGateway::create();
    EXPECT_TRUE(gateway->setBehaviorOverrideStatus(1, 1));
    // Nothing is heard inside the setter call. Delivery waits on the queue, and advancing by 0
    // runs what is due without moving the clock.
    EXPECT_TRUE(delegate->heard.empty());
    time.advance(0);
    // Two values arrive though the gateway was asked once: 0, the status before the override, and
    // then 1.
    EXPECT_EQ(delegate->heard, (std::vector<int64_t>{0, 1}));
    observer->invalidate();
    gateway->setBehaviorOverrideStatus(2, 1);
    time.advance(0);
    EXPECT_EQ(delegate->heard.size(), 2u) << "an invalidated observer hears nothing";
    gateway->invalidate();
    EXPECT_FALSE(gateway->setBehaviorOverrideStatus(1, 1));
    // The gateway's 2 was stored even though the invalidated observer did not hear it, and the
    // refused call after the gateway's own invalidation left it in place.
    EXPECT_EQ(NotificationSettingsState::shared()->behaviorOverrideStatus(), 2);
    NotificationSettingsState::resetSharedForTesting();
}

TEST(ScreenRecording, OneSessionAtATimeAndStopWritesOnlyAnExistingFile)
{
    // Watch paths such as /tmp resolve below this temporary root, so the test's watch files stay
    // out of the host's own /tmp.
    core::TemporaryWatchRoot root;
    core::VirtualTime time;
    VuroVirtualDisplaySession::resetForTesting();
    auto file = core::TempFiles::makeFile("/tmp", "capture_XXXXXX", ".mp4");
    ASSERT_TRUE(file);
    // The destination travels as the raw bytes of the path, without a terminating null.
    auto options = [](const std::string& path) {
        return core::Dictionary{{kVuroSessionOptionSinkType, "filewriter"},
                                {kVuroSessionOptionDestination, core::Data(path.data(), path.size())}};
    };
    std::shared_ptr<VuroVirtualDisplaySession> first, second, bad;
    EXPECT_EQ(VuroVirtualDisplaySessionRemoteCreate(core::Dictionary{}, &bad), kVuroErrorBadOptions);
    ASSERT_EQ(VuroVirtualDisplaySessionRemoteCreate(options(file->watchPath), &first), 0);
    // Two sessions may exist for the same file; the limit of one applies when they are started.
    ASSERT_EQ(VuroVirtualDisplaySessionRemoteCreate(options(file->watchPath), &second), 0);
    auto codes = std::make_shared<std::vector<int32_t>>();
    auto mutex = std::make_shared<std::mutex>();
    auto record = [codes, mutex](int32_t c) {
        std::lock_guard lock(*mutex);
        codes->push_back(c);
    };
    first->start(options(file->watchPath), record);
    second->start(options(file->watchPath), record);
    waitForWorker([&] {
        std::lock_guard lock(*mutex);
        return codes->size() == 2;
    });
    {
        std::lock_guard lock(*mutex);
        // The two callbacks may come in either order, so the codes are sorted before comparing.
        // The in-progress error is negative and therefore sorts ahead of 0.
        std::sort(codes->begin(), codes->end());
        EXPECT_EQ(*codes, (std::vector<int32_t>{kVuroErrorSessionInProgress, 0}));
    }
    first->stop();
    EXPECT_EQ(first->lastStopStatus(), 0);
    EXPECT_GT(core::WatchFileSystem::fileSize(file->watchPath).value_or(0), 0u);
    EXPECT_FALSE(VuroVirtualDisplaySession::isAnySessionRunning());

    // A destination that is a link is not followed, nor a folder on its way that is a link out of the root, and
    // a missing one is not made.
    auto target = core::TempFiles::makeFile("/tmp", "target_XXXXXX", ".txt");
    // The link has to be made through its host path, because symlink works on the host file system
    // and knows nothing of watch paths.
    std::string link = *core::WatchPath::hostPath("/tmp/link.mp4");
    ASSERT_EQ(::symlink(target->hostPath.c_str(), link.c_str()), 0);
    auto outside = core::TempFiles::makeHostDirectory(std::filesystem::temp_directory_path().string(),
                                                      "outside.XXXXXXXX");
    ASSERT_TRUE(outside);
    { std::ofstream(*outside + "/capture.mp4"); }
    ASSERT_EQ(::symlink(outside->c_str(), (root.hostPath() + "/tmp/out").c_str()), 0);
    // Three destinations that must fail: a link to a file, a path with no file, and an existing
    // file reached through a folder link that leaves the root. Creating the session still succeeds
    // for each; the failure shows in the stop status.
    for (const char* path : {"/tmp/link.mp4", "/tmp/missing.mp4", "/tmp/out/capture.mp4"}) {
        std::shared_ptr<VuroVirtualDisplaySession> session;
        ASSERT_EQ(VuroVirtualDisplaySessionRemoteCreate(options(path), &session), 0);
        session->start(options(path), {});
        session->stop();
        EXPECT_EQ(session->lastStopStatus(), kVuroErrorWriteFailed) << path;
    }
    // The fallback of 1 makes an unreadable size fail as well. A size of 0 shows that nothing was
    // written through the link.
    EXPECT_EQ(core::WatchFileSystem::fileSize(target->watchPath).value_or(1), 0u);
    EXPECT_FALSE(core::WatchFileSystem::exists("/tmp/missing.mp4"));
    EXPECT_EQ(std::filesystem::file_size(*outside + "/capture.mp4"), 0u);
    std::filesystem::remove_all(*outside);
}

TEST(SensitiveURL, OnlySettingsLocationsOpen)
{
    SensitiveURL::resetRecordForTesting();
    EXPECT_TRUE(SensitiveURL::open("settings:root=Bluetooth"));
    EXPECT_FALSE(SensitiveURL::open("file:///etc/passwd"));
    EXPECT_FALSE(SensitiveURL::open("settings:root=Blue tooth"));
    // Only the URL that opened is recorded; the file URL and the one with a space leave no trace.
    EXPECT_EQ(SensitiveURL::openedURLs(), std::vector<std::string>{"settings:root=Bluetooth"});
    SensitiveURL::resetRecordForTesting();
}

/*
 * Drives the shared battery controller through a fixture that builds the accessory manager from
 * profile text, sets the battery answers and delivers wearer actions under virtual time. The
 * manager and the answers must be in place before the controller is made, because its first
 * refresh reads them. The tests then compare the listed records, the handler calls and the number
 * of list notifications. Handlers run on the controller's queue, so what they record is guarded by
 * a mutex.
 */
#include <Core/DeviceProfile.h>
#include <Core/NotificationCenter.h>
#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <Hardware/DeviceAnswers.h>
#include <Radios/AccessoryManager.h>
#include <Services/CHBatteryDeviceController.h>
#include <System/SystemReset.h>
#include <System/WearerDispatch.h>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// The entries cover the cases of the list's filter: no battery, earbud parts connected and not, a
// battery without parts that is disconnected, and one that connects late. Product 8206 is 0x200E,
// the value of kCHBatteryDeviceR227ProductIdentifier.
constexpr const char* kAccessories = R"({"accessories": {"accessories": [
    {"name": "Charging dock", "modelNumber": "A2255", "kind": "dock"},
    {"name": "Budrin left", "vendor": 1, "productIdentifier": 8206, "parts": ["left"], "battery": {"level": 80}},
    {"name": "Budrin right", "vendor": 1, "productIdentifier": 8206, "parts": ["right"], "connected": false,
     "battery": {"level": 64.5}},
    {"name": "Budrin case", "vendor": 1, "productIdentifier": 8206, "parts": ["case"],
     "battery": {"level": 55, "charging": true}},
    {"name": "Sport headphones", "vendor": 76, "productIdentifier": 12, "battery": {"level": 40}, "connected": false},
    {"name": "Keyboard", "battery": {"level": 100}, "connectsAfter": 3}
]}})";

// A watch of these accessories and a battery at 78 %, with the shared controller made afresh.
struct CellhubWatch {
    explicit CellhubWatch(const char* profileText = kAccessories)
    {
        sys::SystemReset::resetForTesting();
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::fromJson(profileText, "cellhub.json", &error);
        radios::AccessoryManager::setShared(radios::AccessoryManager::fromProfile(*profile, &error));
        EXPECT_FALSE(error);
        auto answers = hw::DeviceAnswers::create();
        answers->setAnswer("BatteryCurrentCapacity", int64_t{78});
        answers->setAnswer("ExternalPowerSourceConnected", false);
        answers->setAnswer("DeviceName", "Orrin Watch");
        hw::DeviceAnswers::setShared(answers);
        // A controller left from an earlier test would hold records read from other sources, so it
        // is dropped before the new one reads the manager and answers set above.
        CHBatteryDeviceController::resetSharedInstanceForTesting();
        controller = CHBatteryDeviceController::sharedInstance();
        // The block captures this, so the fixture must stay where it was built until its
        // destructor removes the observer.
        token = core::NotificationCenter::defaultCenter()->addObserver(
            CHBatteryDeviceController::connectedDevicesDidChangeNotificationName(), {}, {},
            [this](const core::Notification& n) {
                EXPECT_TRUE(core::isMainThread()) << "posted on the main thread";
                EXPECT_EQ(n.object.get(), controller.get());
                ++posts;
            });
    }
    ~CellhubWatch()
    {
        // The observer goes first, so no later post reaches a fixture being taken apart. Both
        // references to the controller are then let go before the manager and the answers it reads
        // are cleared.
        core::NotificationCenter::defaultCenter()->removeObserver(token);
        controller.reset();
        CHBatteryDeviceController::resetSharedInstanceForTesting();
        radios::AccessoryManager::setShared(nullptr);
        hw::DeviceAnswers::setShared(nullptr);
        sys::SystemReset::resetForTesting();
    }
    void wearer(const char* action, core::Dictionary fields)
    {
        sys::WearerDispatch::shared()->deliver({action, std::move(fields)});
        // Advancing by zero leaves the time where it is, so the keyboard that connects after 3 s
        // stays away in tests that only use wearer.
        time.advance(0);
        // The refresh on the controller's queue hands the list's change to the main queue as it ends; the
        // advance above may return just after that, so this thread runs what it was handed.
        time.advance(0);
    }
    // Marking the missing parts lets one comparison check order, names and connection together.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& d : controller->connectedDevicesIncludingMissingParts())
            out.push_back(d->name() + (d->isConnected() ? "" : " (missing)"));
        return out;
    }

    // Declared first, so it exists before the constructor body makes the controller and is
    // destroyed after the other members.
    core::VirtualTime time;
    std::shared_ptr<CHBatteryDeviceController> controller;
    std::shared_ptr<core::NotificationCenter::Token> token;
    // A plain int will do because posts arrive on the main thread, which the observer checks.
    int posts = 0;
};

}

TEST(CHBatteryDeviceController, TheProfilesAccessoriesBecomeBatteryDevices)
{
    CellhubWatch watch;
    struct Row {
        std::string name;
        bool internal;
        int64_t vendor;
        int64_t product;
        uint64_t parts;
        uint64_t percent;
        bool charging;
        bool connected;
    };
    // The order is the watch's own battery, then profile order. The right earbud's 65 is the
    // profile's 64.5 after rounding.
    const Row expected[] = {
        {"Orrin Watch", true, 1, 0, 0, 78, false, true},
        {"Budrin left", false, 1, kCHBatteryDeviceR227ProductIdentifier, CHBatteryDevicePartLeft, 80, false, true},
        // An earbud part that is not connected stays in the list: the glance must see it go missing.
        {"Budrin right", false, 1, kCHBatteryDeviceR227ProductIdentifier, CHBatteryDevicePartRight, 65, false, false},
        {"Budrin case", false, 1, kCHBatteryDeviceR227ProductIdentifier, CHBatteryDevicePartCase, 55, true, true},
        // Not listed: the dock (no battery), the headphones (not connected), the keyboard (connects after 3 s).
    };
    auto devices = watch.controller->connectedDevicesIncludingMissingParts();
    // Stops the test on a mismatch, since the loop below indexes expected by the size of devices
    // and a longer list would read past the array.
    ASSERT_EQ(devices.size(), std::size(expected));
    for (size_t i = 0; i < devices.size(); ++i) {
        const auto& d = *devices[i];
        const auto& e = expected[i];
        EXPECT_EQ(d.name(), e.name);
        EXPECT_EQ(d.isInternal(), e.internal) << e.name;
        EXPECT_EQ(d.vendor(), e.vendor) << e.name;
        EXPECT_EQ(d.productIdentifier(), e.product) << e.name;
        EXPECT_EQ(d.parts(), e.parts) << e.name;
        EXPECT_EQ(d.percentCharge(), e.percent) << e.name;
        EXPECT_EQ(d.isCharging(), e.charging) << e.name;
        EXPECT_EQ(d.isConnected(), e.connected) << e.name;
    }

    // At 3 s the keyboard has both a level and a connection and so passes the filter. Its new
    // record changes the list once, hence a single post.
    watch.time.advance(3);
    EXPECT_EQ(watch.names().back(), "Keyboard") << "the late accessory joins when its time has come";
    EXPECT_EQ(watch.posts, 1);
}

TEST(CHBatteryDeviceController, RecordsStayTheSameObjectsAndFollowTheWearer)
{
    CellhubWatch watch;
    // Keeping the pointers lets the test compare object identity later, not just equal values.
    const auto before = watch.controller->connectedDevicesIncludingMissingParts();
    std::mutex mutex;
    std::vector<std::string> changes;
    bool onMain = false;
    watch.controller->addDeviceChangeHandler([&](const std::shared_ptr<CHBatteryDevice>& device) {
        std::lock_guard lock(mutex);
        onMain |= core::isMainThread();
        changes.push_back(device->name() + " " + std::to_string(device->percentCharge()) +
                          (device->isConnected() ? "" : " gone"));
        // The list was copied before the headphones joined, so theirs is the one record allowed to
        // be absent from it.
        bool known = false;
        for (const auto& d : before)
            known |= d == device;
        EXPECT_TRUE(known || device->name() == "Sport headphones") << "the very record it listed";
    }, &watch);

    struct Step {
        const char* action;
        core::Dictionary fields;
        std::vector<std::string> changes;
        int posts;   // list changes so far
    };
    // A new level calls a handler but leaves the list alone, so posts stays at 0. An earbud
    // connecting or disconnecting gives both a call and a post. The headphones' first connection
    // creates their record, which gives a post but no call, and the dock, having no battery, gives
    // neither.
    const Step steps[] = {
        {"battery", {{"level", 42}, {"charger", true}}, {"Orrin Watch 42"}, 0},
        {"accessory", {{"event", "battery"}, {"accessory", "Budrin case"}, {"level", 12}}, {"Budrin case 12"}, 0},
        {"accessory", {{"event", "connect"}, {"accessory", "Budrin right"}}, {"Budrin right 65"}, 1},
        {"accessory", {{"event", "disconnect"}, {"accessory", "Budrin left"}}, {"Budrin left 80 gone"}, 2},
        {"accessory", {{"event", "connect"}, {"accessory", "Sport headphones"}}, {}, 3},
        {"accessory", {{"event", "disconnect"}, {"accessory", "Charging dock"}}, {}, 3},
    };
    for (const auto& s : steps) {
        {
            std::lock_guard lock(mutex);
            changes.clear();
        }
        watch.wearer(s.action, s.fields);
        // Taken only after wearer returns; held across it, the mutex would block the handler that
        // needs it on the controller's queue.
        std::lock_guard lock(mutex);
        EXPECT_EQ(changes, s.changes) << s.fields.description();
        EXPECT_EQ(watch.posts, s.posts) << s.fields.description();
    }
    EXPECT_FALSE(onMain) << "handlers run on the controller's queue";
    auto after = watch.controller->connectedDevicesIncludingMissingParts();
    // The extra record is the headphones. They follow the case in profile order, so the earlier
    // indexes still line up.
    ASSERT_EQ(after.size(), before.size() + 1);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "same object for " << before[i]->name();
    EXPECT_EQ(watch.names(), (std::vector<std::string>{"Orrin Watch", "Budrin left (missing)", "Budrin right",
                                                       "Budrin case", "Sport headphones"}));
    // The watch stands at 42 % with the charger on, so it charges; a full battery on the charger
    // reads otherwise, as the last test shows.
    EXPECT_TRUE(after[0]->isCharging());

    // The headphones leave and come back as the same record.
    auto headphones = after.back();
    // Having no parts, the headphones leave the list when disconnected, but the controller keeps
    // their record under their name and finds it again on the reconnect.
    watch.wearer("accessory", {{"event", "disconnect"}, {"accessory", "Sport headphones"}});
    watch.wearer("accessory", {{"event", "connect"}, {"accessory", "Sport headphones"}});
    EXPECT_EQ(watch.controller->connectedDevicesIncludingMissingParts().back(), headphones);
    // The handler refers to this test's locals, so it must be removed before they go out of scope.
    watch.controller->removeDeviceChangeHandlerWithIdentifier(&watch);
}

TEST(CHBatteryDeviceController, HandlersAreKeptByIdentifierAndGoWhenRemoved)
{
    CellhubWatch watch;
    std::mutex mutex;
    std::vector<std::string> calls;
    // The label is captured by value because the returned lambda outlives this call's parameter;
    // the mutex and the calls are captured by reference.
    auto handler = [&](const char* who) {
        return [&, who](const std::shared_ptr<CHBatteryDevice>&) {
            std::lock_guard lock(mutex);
            calls.push_back(who);
        };
    };
    // Only the addresses matter, as identifiers; the values are not read.
    int gaugeA = 0, gaugeB = 0;
    watch.controller->addDeviceChangeHandler(handler("a"), &gaugeA);
    watch.controller->addDeviceChangeHandler(handler("b"), &gaugeB);
    watch.controller->addDeviceChangeHandler(handler("a again"), &gaugeA);   // replaces "a"
    watch.wearer("battery", {{"level", 10}});
    {
        std::lock_guard lock(mutex);
        // Registering again under gaugeA dropped "a" and put its replacement behind "b", which
        // fixes this order.
        EXPECT_EQ(calls, (std::vector<std::string>{"b", "a again"}));
        calls.clear();
    }
    watch.controller->removeDeviceChangeHandlerWithIdentifier(&gaugeB);
    // 11 differs from the 10 set before; an unchanged reading would call no handler and prove
    // nothing about the removal.
    watch.wearer("battery", {{"level", 11}});
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls, std::vector<std::string>{"a again"});
}

TEST(CHBatteryDeviceController, AWatchWithoutAccessoriesListsItsOwnBattery)
{
    CellhubWatch watch("{}");
    auto devices = watch.controller->connectedDevicesIncludingMissingParts();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0]->isInternal());
    EXPECT_TRUE(devices[0]->isConnected());
    // The record fetched above is updated in place, so devices[0] shows the move from 78 to 100
    // without the list being read again.
    watch.wearer("battery", {{"level", 100}, {"charger", true}});
    EXPECT_EQ(devices[0]->percentCharge(), 100u);
    EXPECT_FALSE(devices[0]->isCharging()) << "full: on the charger but not charging";
    EXPECT_EQ(watch.posts, 0) << "the list did not change";
}

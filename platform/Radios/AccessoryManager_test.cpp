/*
 * Checks how accessories read from a device profile react to the wearer's steps, to passing time
 * and to faulty profile entries. Steps go through the wearer's dispatch to the shared manager,
 * which changes its list and posts a notification; the tests compare the connected names and the
 * posted names with what they expect. A virtual clock stands in for real time, and advancing it
 * lets queued work run. A manager has to be made the shared one and then fetched once before
 * delivered steps reach it, which one test checks separately.
 */
#include <Core/DeviceProfile.h>
#include <Core/NotificationCenter.h>
#include <Core/VirtualClock.h>
#include <Radios/AccessoryManager.h>
#include <System/SystemReset.h>
#include <System/WearerDispatch.h>
#include <gtest/gtest.h>

using radios::AccessoryManager;

namespace {

// Three different starting states: the dock is connected from the start because "connected"
// defaults to true, Budrin is known but away, and the band joins by itself after 2 seconds. Of the
// three, Budrin alone has a battery level.
constexpr const char* kProfile = R"({"accessories": {"accessories": [
    {"name": "Charging dock", "modelNumber": "A2255", "kind": "dock"},
    {"name": "Budrin", "kind": "earbuds", "transport": "wireless", "connected": false,
     "battery": {"level": 80, "charging": false}},
    {"name": "Sport band", "kind": "band", "transport": "wireless", "connectsAfter": 2}
]}})";

// The profile's manager as the process's shared one, the changes it posts, the wearer's dispatch of this process.
struct AccessoryWatch {
    AccessoryWatch()
    {
        sys::SystemReset::resetForTesting();
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::fromJson(kProfile, "accessories.json", &error);
        manager = AccessoryManager::fromProfile(*profile, &error);
        EXPECT_FALSE(error);
        AccessoryManager::setShared(manager);
        // Added before the shared manager's first use below, so that anything posted from that
        // moment on is caught as well.
        token = core::NotificationCenter::defaultCenter()->addObserver(
            AccessoryManager::kAccessoriesDidChangeNotification, {}, {}, [this](const core::Notification& n) {
                posts.push_back(n.userInfo.get("accessory")->stringValue());
                EXPECT_EQ(n.object.get(), manager.get());
            });
        AccessoryManager::shared();   // first use: the wearer's steps reach it from now on
    }
    ~AccessoryWatch()
    {
        // The observer has to go while the members still exist, as its block writes to posts
        // through this.
        core::NotificationCenter::defaultCenter()->removeObserver(token);
        AccessoryManager::setShared(nullptr);
        sys::SystemReset::resetForTesting();
    }
    std::vector<std::string> connected() const
    {
        std::vector<std::string> names;
        // Gives "Budrin 80" for an accessory with a level and the bare name for one without; the
        // cast drops a fraction of the level.
        for (const auto& a : manager->connectedAccessories())
            names.push_back(a.name + (a.batteryLevel ? " " + std::to_string(static_cast<int>(*a.batteryLevel)) : ""));
        return names;
    }

    // Declared first so that the virtual clock is in place before the constructor body makes the
    // manager, whose connectsAfter times count from its making, and is still there while the
    // destructor body cleans up.
    core::VirtualTime time;
    std::shared_ptr<AccessoryManager> manager;
    std::shared_ptr<core::NotificationCenter::Token> token;
    std::vector<std::string> posts;
};

}

TEST(AccessoryManager, TheWearersAccessoryStepsConnectDisconnectAndRecharge)
{
    AccessoryWatch watch;
    struct Case {
        core::Dictionary step;
        std::vector<std::string> connected;
        std::vector<std::string> posts;
    };
    // The rows build on one another, since one watch serves them all: the 35 set in the second row
    // still shows in the last. The fifth row charges the dock while it is disconnected, which
    // posts but leaves the connected list alone; the 100 shows once the dock is back, ahead of
    // Budrin because profile order counts.
    const Case cases[] = {
        {{{"event", "connect"}, {"accessory", "Budrin"}}, {"Charging dock", "Budrin 80"}, {"Budrin"}},
        {{{"event", "battery"}, {"accessory", "Budrin"}, {"level", 35}}, {"Charging dock", "Budrin 35"}, {"Budrin"}},
        {{{"event", "disconnect"}, {"accessory", "Charging dock"}}, {"Budrin 35"}, {"Charging dock"}},
        {{{"event", "connect"}, {"accessory", "Nobody's"}}, {"Budrin 35"}, {}},
        {{{"event", "battery"}, {"accessory", "Charging dock"}, {"level", 100}}, {"Budrin 35"}, {"Charging dock"}},
        {{{"event", "connect"}, {"accessory", "Charging dock"}}, {"Charging dock 100", "Budrin 35"}, {"Charging dock"}},
    };
    for (const auto& c : cases) {
        watch.posts.clear();
        sys::WearerDispatch::shared()->deliver({"accessory", c.step});
        // No time passes here, so the band, due at 2 seconds, stays out of the expected lists.
        watch.time.advance(0);
        EXPECT_EQ(watch.connected(), c.connected) << c.step.description();
        EXPECT_EQ(watch.posts, c.posts) << c.step.description();
    }
}

TEST(AccessoryManager, ALateAccessoryIsPostedWhenItsTimeHasCome)
{
    AccessoryWatch watch;
    // Just short of the band's 2 seconds; the 0.2 added further down makes 2.1, just past them.
    watch.time.advance(1.9);
    EXPECT_EQ(watch.connected(), std::vector<std::string>{"Charging dock"});
    EXPECT_TRUE(watch.posts.empty());
    watch.time.advance(0.2);
    EXPECT_EQ(watch.connected(), (std::vector<std::string>{"Charging dock", "Sport band"}));
    EXPECT_EQ(watch.posts, std::vector<std::string>{"Sport band"});
}

TEST(AccessoryManager, StepsPlayedBeforeTheFirstUseStillCount)
{
    core::VirtualTime time;
    sys::SystemReset::resetForTesting();
    auto manager = AccessoryManager::create();
    radios::Accessory budrin;
    budrin.name = "Budrin";
    budrin.batteryLevel = 80;
    budrin.connected = false;
    manager->addAccessory(budrin);
    AccessoryManager::setShared(manager);
    sys::WearerDispatch::shared()->deliver({"accessory", {{"event", "connect"}, {"accessory", "Budrin"}}});
    sys::WearerDispatch::shared()->deliver({"accessory", {{"event", "battery"}, {"accessory", "Budrin"}, {"level", 12}}});
    time.advance(0);
    EXPECT_TRUE(manager->connectedAccessories().empty()) << "nothing in this process played them yet";
    // The result is not needed: asking for the shared manager is what hands it the two steps
    // delivered above.
    AccessoryManager::shared();
    time.advance(0);
    ASSERT_EQ(manager->connectedAccessories().size(), 1u);
    // 12 in place of the 80 it was added with, so the battery step came through as well as the
    // connect step.
    EXPECT_EQ(manager->connectedAccessories()[0].batteryLevel, 12);
    AccessoryManager::setShared(nullptr);
    sys::SystemReset::resetForTesting();
}

TEST(AccessoryManager, BatteryDeviceFieldsOfTheProfile)
{
    struct Case {
        const char* accessory;
        const char* error;   // empty: read
        uint32_t parts;
    };
    // The numbers test the range 0 to 65535: 65536 is one too many, -1 one too few, and 8206 is
    // accepted. Left and case give 1 | 4 = 5, and an empty list is valid and gives 0. The error
    // text is a piece the message has to contain, such as the path to the faulty entry.
    const Case cases[] = {
        {R"({"name": "B", "vendor": 1, "productIdentifier": 8206, "parts": ["left", "case"]})", "",
         radios::kAccessoryPartLeft | radios::kAccessoryPartCase},
        {R"({"name": "B", "parts": []})", "", 0},
        {R"({"name": "B", "parts": ["middle"]})", "accessories.accessories[0].parts[0]", 0},
        {R"({"name": "B", "parts": ["right", "right"]})", "a second time", 0},
        {R"({"name": "B", "vendor": 65536})", "accessories.accessories[0].vendor", 0},
        {R"({"name": "B", "productIdentifier": -1})", "productIdentifier", 0},
        {R"({"name": "B", "parts": "left"})", "parts", 0},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto text = std::string(R"({"accessories": {"accessories": [)") + c.accessory + "]}}";
        auto profile = core::DeviceProfile::fromJson(text, "a.json", &error);
        // The texts are all well-formed JSON, so this step succeeds and the faults come up in
        // fromProfile.
        ASSERT_TRUE(profile) << c.accessory;
        auto manager = AccessoryManager::fromProfile(*profile, &error);
        if (!*c.error) {
            EXPECT_FALSE(error) << c.accessory << ": " << error->localizedDescription();
            ASSERT_EQ(manager->accessories().size(), 1u);
            EXPECT_EQ(manager->accessories()[0].parts, c.parts) << c.accessory;
        } else {
            ASSERT_TRUE(error) << c.accessory;
            EXPECT_NE(error->localizedDescription().find(c.error), std::string::npos) << error->localizedDescription();
            EXPECT_TRUE(manager->accessories().empty()) << "nothing half read";
        }
    }
}

/*
 * Checks the helper against simulated hardware: the naming of locations, the choice of sensors for
 * the temperature dictionary, the null for a missing power answer, and the path of a battery step
 * from the wearer's side to both the hardware answers and the toolkit's device. The answers and
 * the current device are shared state, so the tests that install them take them out again at the
 * end.
 */
#include <Core/NotificationCenter.h>
#include <Core/VirtualClock.h>
#include <Hardware/DeviceAnswers.h>
#include <System/SystemReset.h>
#include <System/WearerDispatch.h>
#include <UI/Device.h>
#include <Testery/Common/MultiTouchHelper.h>
#include <Testery/Common/testing/DAHIDTestWatch.h>
#include <gtest/gtest.h>

// The cases lie on both sides of the printable range 0x20 to 0x7E of the top byte, so 0x1F and
// 0x7F must fall to the number. The name with zero bytes is built with its length, since a plain
// literal would end at the first zero.
TEST(MultiTouchHelper, LocationNamesAreFourCharactersOrTheNumber)
{
    struct Case {
        int32_t location;
        std::string name;
    };
    const Case cases[] = {
        {0x54424154, "TBAT"},                                       // 'TBAT', high byte first
        {0x20202020, "    "},                                       // blank is printable
        {0x7E000041, std::string("~\0\0A", 4)},                     // lower bytes as they are
        {17, " 17 "},
        {12345, "12345 "},
        {0x1F000000, "520093696 "},                                 // a control character on top
        {0x7F000000, "2130706432 "},                                // DEL is not printable
        {static_cast<int32_t>(0x80000000u), "-2147483648 "},        // negative: numeric
        {-1, " -1 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MultiTouchHelper::parseHIDLocationID(c.location), c.name) << c.location;
}

TEST(MultiTouchHelper, TemperaturesByLocationSkipUnreadableLocations)
{
    // Builds a sensor that matches the helper's query; a location or reading left empty is not set
    // at all, which is a different case from a wrong value.
    auto sensor = [](uint64_t id, std::optional<core::Value> location, std::optional<double> celsius) {
        core::MutableDictionary properties;
        properties.set("PrimaryUsagePage", int64_t{0xFF00});
        properties.set("PrimaryUsage", int64_t{5});
        if (location)
            properties.set("LocationID", *location);
        auto service = hw::HIDService::create(properties.build(), id);
        if (celsius)
            service->setCurrentEvent(hw::HIDEvent::create(hw::kHIDEventTypeTemperature, {*celsius}));
        return service;
    };
    DAHIDTestWatch watch({
        sensor(1, core::Value(int64_t{0x54424154}), 31.25),
        sensor(2, core::Value(int64_t{17}), std::nullopt),         // no reading: null
        sensor(3, core::Value(int64_t{-1}), 40.0),                 // -1: left out
        sensor(4, std::nullopt, 41.0),                             // no location: left out
        sensor(5, core::Value("TBAT"), 42.0),                      // not an integer: left out
        sensor(6, core::Value(int64_t{1} << 40), 43.0),            // beyond 32 bits: left out
        sensor(7, core::Value(int64_t{0x54424154}), 36.1),         // same name: the later wins
        DAHIDTestWatch::service(0xFF00, 3, 8),                     // not a temperature sensor
    });
    auto data = MultiTouchHelper().temperatureData();
    // Two keys come from eight services: 1 and 7 share TBAT, 2 gives " 17 ", 3 to 6 have no usable
    // location, and the last has usage 3 instead of 5.
    EXPECT_EQ(data.size(), 2u);
    // 36.1 has no exact single-precision form, so the expected value makes the same trip through
    // float as the helper's.
    EXPECT_DOUBLE_EQ(data.find("TBAT")->doubleValue(), static_cast<double>(36.1f));
    EXPECT_TRUE(data.find(" 17 ")->isNull());

    watch.system()->setAcceptsClients(false);
    EXPECT_TRUE(MultiTouchHelper().temperatureData().empty());
}

TEST(MultiTouchHelper, PowerAnswersAreBooleansOrNull)
{
    auto answers = hw::DeviceAnswers::create();
    hw::DeviceAnswers::setShared(answers);
    MultiTouchHelper helper;
    // No answer is set yet, and that must be told apart from false, which is checked further down.
    EXPECT_TRUE(helper.isBatteryCharging().isNull());
    EXPECT_TRUE(helper.isPowerConnected().isNull());
    answers->setAnswer("BatteryIsCharging", true);
    answers->setAnswer("ExternalPowerSourceConnected", false);
    EXPECT_EQ(helper.isBatteryCharging(), core::Value(true));
    EXPECT_EQ(helper.isPowerConnected(), core::Value(false));
    answers->setAnswer("ExternalPowerSourceConnected", "yes");   // not a number: no answer
    EXPECT_TRUE(helper.isPowerConnected().isNull());
    hw::DeviceAnswers::setShared({});
}

TEST(MultiTouchHelper, TheWearersBatteryStepsReachTheToolkitAndTheTouchTestsAlike)
{
    core::VirtualTime time;
    sys::SystemReset::resetForTesting();
    auto answers = hw::DeviceAnswers::create();
    // The first step builds on this state: only the charger changes there, so the level stays 78
    // and just the state notification is due.
    answers->setAnswer("BatteryCurrentCapacity", int64_t{78});
    answers->setAnswer("ExternalPowerSourceConnected", false);
    answers->setAnswer("BatteryIsCharging", false);
    hw::DeviceAnswers::setShared(answers);
    ui::Device::resetCurrentForTesting();
    auto device = ui::Device::current();
    device->setBatteryMonitoringEnabled(true);
    std::vector<std::string> posts;
    auto center = core::NotificationCenter::defaultCenter();
    std::vector<std::shared_ptr<core::NotificationCenter::Token>> tokens;
    for (const char* name : {ui::DeviceBatteryLevelDidChangeNotification, ui::DeviceBatteryStateDidChangeNotification})
        tokens.push_back(center->addObserver(name, {}, {}, [&](const core::Notification& n) { posts.push_back(n.name); }));
    const std::string level = ui::DeviceBatteryLevelDidChangeNotification;
    const std::string state = ui::DeviceBatteryStateDidChangeNotification;

    struct Case {
        core::Dictionary step;
        int64_t capacity;
        bool powered;
        bool charging;
        float deviceLevel;
        int64_t deviceState;
        std::vector<std::string> posts;
    };
    // The steps run on one device and build on each other. In the second the charger is still
    // connected from the first, and at 100 the state is full with charging off; the fourth repeats
    // level 20 and so posts nothing.
    const Case cases[] = {
        {{{"charger", true}}, 78, true, true, 0.78f, ui::DeviceBatteryStateCharging, {state}},
        {{{"level", 100}}, 100, true, false, 1.0f, ui::DeviceBatteryStateFull, {level, state}},
        {{{"level", 20}, {"charger", false}}, 20, false, false, 0.2f, ui::DeviceBatteryStateUnplugged, {level, state}},
        {{{"level", 20}}, 20, false, false, 0.2f, ui::DeviceBatteryStateUnplugged, {}},
        {{{"level", 0}, {"charger", true}}, 0, true, true, 0.0f, ui::DeviceBatteryStateCharging, {level, state}},
    };
    MultiTouchHelper helper;
    for (const auto& c : cases) {
        // Cleared for each step, so the comparison below covers the order and number of this
        // step's posts alone.
        posts.clear();
        sys::WearerDispatch::shared()->deliver({"battery", c.step});
        time.advance(0);
        const auto what = c.step.description();
        EXPECT_EQ(hw::QDGetSInt64Answer("BatteryCurrentCapacity", -1), c.capacity) << what;
        EXPECT_EQ(helper.isPowerConnected(), core::Value(c.powered)) << what;
        EXPECT_EQ(helper.isBatteryCharging(), core::Value(c.charging)) << what;
        EXPECT_FLOAT_EQ(device->batteryLevel(), c.deviceLevel) << what;
        EXPECT_EQ(device->batteryState(), c.deviceState) << what;
        EXPECT_EQ(posts, c.posts) << what;
    }

    // The toolkit's own changes reach the answers the same way.
    device->setBattery(0.5f, false);
    EXPECT_EQ(hw::QDGetSInt64Answer("BatteryCurrentCapacity", -1), 50);
    // The last step left charging on, so false here shows that the toolkit's change arrived.
    EXPECT_EQ(helper.isBatteryCharging(), core::Value(false));

    // The observers hold a reference to the local posts and have to go before it does.
    for (auto& t : tokens)
        center->removeObserver(t);
    ui::Device::resetCurrentForTesting();
    hw::DeviceAnswers::setShared({});
    sys::SystemReset::resetForTesting();
}

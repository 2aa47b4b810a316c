/*
 * Checks what the device reports about its battery, which notifications it posts, and how
 * percentages are written per locale. The battery tests share a fixture that installs known
 * answers and a fresh device, then collects the names of posted notifications. Time is virtual, so
 * queued main-queue work runs when a test advances the clock. That lets the tests tell posting
 * from the caller apart from posting on the main queue.
 */
#include <Core/NotificationCenter.h>
#include <Core/VirtualClock.h>
#include <Hardware/DeviceAnswers.h>
#include <UI/Device.h>
#include <UI/NumberFormatter.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {
struct BatteryWatch {
    // The answers are shared before the device is reset, so the device that current() returns next
    // starts from these values.
    BatteryWatch(int64_t percent, bool charger)
    {
        auto answers = hw::DeviceAnswers::create();
        answers->setAnswer("BatteryCurrentCapacity", percent);
        answers->setAnswer("ExternalPowerSourceConnected", charger);
        hw::DeviceAnswers::setShared(answers);
        ui::Device::resetCurrentForTesting();
        auto center = core::NotificationCenter::defaultCenter();
        // The callbacks capture this fixture, so it must stay at one address and outlive its
        // observers.
        for (const char* name : {ui::DeviceBatteryLevelDidChangeNotification, ui::DeviceBatteryStateDidChangeNotification})
            tokens.push_back(center->addObserver(name, {}, {}, [this](const core::Notification& n) { posts.push_back(n.name); }));
    }
    ~BatteryWatch()
    {
        // Observers go first because their callbacks write to posts; the device and the answers
        // follow, so the next test inherits neither.
        for (auto& t : tokens)
            core::NotificationCenter::defaultCenter()->removeObserver(t);
        ui::Device::resetCurrentForTesting();
        hw::DeviceAnswers::setShared(nullptr);
    }
    core::VirtualTime time;
    std::vector<std::shared_ptr<core::NotificationCenter::Token>> tokens;
    std::vector<std::string> posts;
};
}

TEST(DeviceBattery, ReadsTheWatchOnlyWhileMonitored)
{
    BatteryWatch watch(78, false);
    auto device = ui::Device::current();
    EXPECT_EQ(device->batteryLevel(), -1);
    EXPECT_EQ(device->batteryState(), ui::DeviceBatteryStateUnknown);
    // No post follows, yet the new charge is kept: once monitoring is on, the reads below see 0.5
    // and charging.
    device->setBattery(0.5f, true);
    // Advancing by zero runs what is already queued; without it the check for no posts would prove
    // nothing.
    watch.time.advance(0);
    EXPECT_TRUE(watch.posts.empty()) << "no notification without monitoring";
    device->setBatteryMonitoringEnabled(true);
    EXPECT_FLOAT_EQ(device->batteryLevel(), 0.5f);
    EXPECT_EQ(device->batteryState(), ui::DeviceBatteryStateCharging);
}

TEST(DeviceBattery, ChangesPostWhatChangedOnTheMainQueue)
{
    BatteryWatch watch(78, false);
    auto device = ui::Device::current();
    device->setBatteryMonitoringEnabled(true);
    EXPECT_FLOAT_EQ(device->batteryLevel(), 0.78f);
    EXPECT_EQ(device->batteryState(), ui::DeviceBatteryStateUnplugged);
    struct Step {
        float level;
        bool charger;
        int64_t state;
        std::vector<std::string> posts;
    };
    // Each step is judged against the one before, so their order matters. Repeating 0.78 posts
    // nothing, 1.5 is clamped to 1 and so reads full, and NaN drops the level to 0. Where both
    // change, the level is posted before the state.
    const Step steps[] = {
        {0.78f, false, ui::DeviceBatteryStateUnplugged, {}},
        {0.80f, true, ui::DeviceBatteryStateCharging,
         {ui::DeviceBatteryLevelDidChangeNotification, ui::DeviceBatteryStateDidChangeNotification}},
        {1.5f, true, ui::DeviceBatteryStateFull,
         {ui::DeviceBatteryLevelDidChangeNotification, ui::DeviceBatteryStateDidChangeNotification}},
        {std::nanf(""), false, ui::DeviceBatteryStateUnplugged,
         {ui::DeviceBatteryLevelDidChangeNotification, ui::DeviceBatteryStateDidChangeNotification}},
    };
    for (const auto& step : steps) {
        watch.posts.clear();
        device->setBattery(step.level, step.charger);
        EXPECT_TRUE(watch.posts.empty()) << "posted from the main queue, not from the caller";
        watch.time.advance(0);
        EXPECT_EQ(device->batteryState(), step.state) << step.level;
        EXPECT_EQ(watch.posts, step.posts) << step.level;
    }
    EXPECT_EQ(device->batteryLevel(), 0) << "a level that is not a number counts as empty";
}

TEST(NumberFormatter, PercentFollowsTheLocale)
{
    struct Case {
        const char* locale;
        double value;
        const char* text;
    };
    // Values are fractions, so 0.87 reads 87. French puts a narrow no-break space before the sign,
    // German a no-break space, Arabic has its own digits and sign, and the unknown xx_YY gets the
    // plain form.
    const Case cases[] = {
        {"en_US", 0.87, "87%"},       {"en_US", 0, "0%"},          {"en_US", 1, "100%"},
        {"fr_FR", 0.87, "87\u202f%"}, {"de_DE", 0.5, "50\u00a0%"}, {"ar_EG", 0.87, "\u0668\u0667\u066a\u061c"},
        {"xx_YY", 0.42, "42%"},
    };
    for (const auto& c : cases) {
        ui::NumberFormatter formatter;
        formatter.setNumberStyle(ui::NumberFormatterStyle::Percent);
        formatter.setLocale(ui::Locale::withIdentifier(c.locale));
        EXPECT_EQ(formatter.stringFromNumber(c.value), c.text) << c.locale << " " << c.value;
    }
}

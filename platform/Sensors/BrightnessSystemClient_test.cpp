/*
 * Walks blue-light reduction and colour adaptation through a series of changes, checking after
 * each one that a freshly created client reads the same values. The state is system-wide, so the
 * test resets it before and after.
 */
#include <Sensors/BrightnessSystemClient.h>
#include <System/NotifyService.h>
#include <System/SystemReset.h>
#include <gtest/gtest.h>

#include <atomic>

TEST(BrightnessSystemClient, BlueLightAndAdaptationAreReadAndSetWatchWide)
{
    sys::SystemReset::resetForTesting();
    auto client = BrightnessSystemClient::create();
    auto blueLight = client->blueLightClient();
    auto adaptation = client->adaptationClient();

    // Never set: reduction off but allowed, adaptation on.
    BlueLightClient::Status status{true, false};
    // The status starts with the opposite of both defaults, so the checks below pass only if the
    // call wrote both fields.
    ASSERT_TRUE(blueLight->getBlueLightStatus(&status));
    EXPECT_FALSE(status.active);
    EXPECT_TRUE(status.enabled);
    EXPECT_TRUE(adaptation->getEnabled());

    struct Step {
        const char* what;
        std::function<bool()> change;
        bool active, enabled, adapting;
    };
    // Steps build on each other, and each row lists all three values afterwards: disallowing
    // reduction leaves it active, and turning adaptation off touches neither blue-light flag.
    const Step steps[] = {
        {"reduction on", [&] { return blueLight->setActive(true); }, true, true, true},
        {"reduction disallowed", [&] { return blueLight->setEnabled(false); }, true, false, true},
        {"adaptation off", [&] { return adaptation->setEnabled(false); }, true, false, false},
        {"reduction off", [&] { return blueLight->setActive(false); }, false, false, false},
        {"adaptation on", [&] { return adaptation->setEnabled(true); }, false, false, true},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(s.change()) << s.what;
        // Another client of the watch sees the same.
        auto other = BrightnessSystemClient::create();
        BlueLightClient::Status seen;
        ASSERT_TRUE(other->blueLightClient()->getBlueLightStatus(&seen)) << s.what;
        EXPECT_EQ(seen.active, s.active) << s.what;
        EXPECT_EQ(seen.enabled, s.enabled) << s.what;
        EXPECT_EQ(other->adaptationClient()->getEnabled(), s.adapting) << s.what;
    }
    sys::SystemReset::resetForTesting();
}

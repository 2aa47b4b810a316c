/*
 * Exercises the settings store: the mapping from number to key, which observers run on a change,
 * and what they can see. Observers write into local variables of the test, which are then compared
 * with the expected calls. They run on the test's own thread before setObject or
 * removeObjectForKey returns, so the results can be checked at once without waiting.
 */
#include <Diagnostics/Shared/Engine/DASessionSettings.h>
#include <gtest/gtest.h>

#include <vector>

TEST(DASessionSettings, SettingNames)
{
    struct Case {
        int64_t setting;
        std::string key;
    };
    // The two named settings, then the nearest values outside the table on either side.
    const Case cases[] = {{0, "displayDeviceIdentifier"}, {1, "deviceIdentifier"}, {2, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(DASessionSettings::stringForSessionSetting(c.setting), c.key) << c.setting;
}

TEST(DASessionSettings, ObserversOfTheSettingRunOnSetAndRemove)
{
    auto settings = DASessionSettings::create();
    std::vector<std::string> calls;
    auto record = [&](std::string who) {
        // who is captured by value because it is a parameter and ends with record; calls lives in
        // the test body, so a reference will do.
        return DAMakeSessionSettingsObserver([&calls, who](const std::optional<core::Value>& v) {
            calls.push_back(who + "=" + (v ? v->description() : "none"));
        });
    };
    auto first = record("a");
    settings->observeValueForSetting(DASessionSettingDisplayDeviceIdentifier, first);
    settings->observeValueForSetting(DASessionSettingDisplayDeviceIdentifier, first);   // kept once
    settings->observeValueForSetting(DASessionSettingDisplayDeviceIdentifier, record("b"));

    settings->setObject(true, "displayDeviceIdentifier");
    // Observers sit in a set ordered by pointer, so whether a or b runs first depends on their
    // addresses. Sorting makes the result predictable.
    std::sort(calls.begin(), calls.end());
    // Two calls, not three, since first was added twice but runs once.
    EXPECT_EQ(calls, (std::vector<std::string>{"a=1", "b=1"}));
    EXPECT_EQ(settings->objectForKey("displayDeviceIdentifier"), core::Value(true));

    calls.clear();
    settings->removeObjectForKey("displayDeviceIdentifier");
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"a=none", "b=none"}));
    EXPECT_EQ(settings->count(), 0u);

    calls.clear();
    settings->setObject("ABC", "deviceIdentifier");
    // Both observers are registered for the other setting, so a change of this key reaches
    // neither.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(settings->keyEnumerator(), (std::vector<std::string>{"deviceIdentifier"}));
}

TEST(DASessionSettings, ObserverOutsideTheTableListensToTheEmptyKey)
{
    auto settings = DASessionSettings::create();
    int calls = 0;
    // 7 has no case of its own and gets the default key. A change of a real setting must not reach
    // this observer.
    settings->observeValueForSetting(7, DAMakeSessionSettingsObserver([&](const auto&) { ++calls; }));
    settings->setObject(1, "deviceIdentifier");
    EXPECT_EQ(calls, 0);
    settings->setObject(1, "");
    EXPECT_EQ(calls, 1);
}

TEST(DASessionSettings, ObserverSeesTheNewEntry)
{
    // Starts with "X", so an observer that ran before the write would record "X" and fail the
    // check.
    auto settings = DASessionSettings::create({core::Value("X")}, {"deviceIdentifier"}, 1);
    std::optional<core::Value> seen;
    settings->observeValueForSetting(DASessionSettingDeviceIdentifier,
                                     DAMakeSessionSettingsObserver([&](const auto&) {
                                         // Reads the settings from inside the callback, which
                                         // works because the mutex is free again by then; were it
                                         // still held, this call would block on its own thread.
                                         seen = settings->objectForKey("deviceIdentifier");
                                     }));
    settings->setObject("Y", "deviceIdentifier");
    EXPECT_EQ(seen, core::Value("Y"));
}

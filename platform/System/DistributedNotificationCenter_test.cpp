/*
 * Drives a center over an in-process channel and checks which observers a post reaches, in what
 * order and with which poster. Three observers stay registered while a table of posts runs; then
 * two are removed in the two possible ways and a last post shows that just the first remains.
 */
#include <System/DistributedNotificationCenter.h>

#include <Core/VirtualClock.h>
#include <System/LocalChannel.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace sys;

TEST(DistributedNotificationCenter, ObserversMatchByNameAndObjectAndGetUserInfoWithThePoster)
{
    core::VirtualTime time;
    auto center = DistributedNotificationCenter::create(LocalChannel::create());
    std::vector<std::string> got;
    std::vector<DistributedNotification> all;
    auto observe = [&](const char* tag, std::string name, std::optional<std::string> object) {
        return center->addObserver(name, object, core::DispatchQueue::main(),
                                   [&got, &all, tag = std::string(tag)](const DistributedNotification& n) {
                                       got.push_back(tag + ":" + n.name + "/" + n.object);
                                       all.push_back(n);
                                   });
    };
    // The tokens are held in variables because an observer ends with its token.
    auto any = observe("any", "", std::nullopt);
    auto named = observe("named", "com.tamber.KeloSettings.showBuildNumber", std::nullopt);
    auto withObject = observe("object", "com.tamber.KeloSettings.showBuildNumber", "glance");
    ASSERT_TRUE(any && named && withObject);

    struct Case {
        std::string name, object;
        std::vector<std::string> expected;
    };
    // The expected order is that of registration. A post with object "" reaches the observer
    // without an object filter but not the one for "glance".
    const Case cases[] = {
        {"com.tamber.KeloSettings.showBuildNumber", "",
         {"any:com.tamber.KeloSettings.showBuildNumber/", "named:com.tamber.KeloSettings.showBuildNumber/"}},
        {"com.tamber.KeloSettings.showBuildNumber", "glance",
         {"any:com.tamber.KeloSettings.showBuildNumber/glance", "named:com.tamber.KeloSettings.showBuildNumber/glance",
          "object:com.tamber.KeloSettings.showBuildNumber/glance"}},
        {"other", "glance", {"any:other/glance"}},
    };
    for (const auto& c : cases) {
        // Only got is emptied for each case; all keeps growing, so all[0] below is the first
        // case's delivery to the observer of every name.
        got.clear();
        ASSERT_TRUE(center->post(c.name, c.object, core::Dictionary{{"key", 42}}));
        // Handlers run from the main queue, not inside post, so the queue has to be run before got
        // is compared.
        time.advance(0);
        EXPECT_EQ(got, c.expected) << c.name << " " << c.object;
    }
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].userInfo.get("key")->integerValue(), 42);
    EXPECT_EQ(all[0].pid, ::getpid());
    EXPECT_EQ(all[0].uid, ::getuid());

    center->removeObserver(named);
    withObject.reset();   // dropping the token removes it too
    got.clear();
    center->post("com.tamber.KeloSettings.showBuildNumber", "glance");
    time.advance(0);
    EXPECT_EQ(got, std::vector<std::string>{"any:com.tamber.KeloSettings.showBuildNumber/glance"});
    EXPECT_FALSE(center->post(""));
}

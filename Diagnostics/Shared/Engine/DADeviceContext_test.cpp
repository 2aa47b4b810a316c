#include <Core/TemporaryWatchRoot.h>
#include <Diagnostics/Shared/Components/DAComponentManager.h>
#include <Diagnostics/Shared/Engine/DADeviceContext.h>
#include <Diagnostics/Shared/Engine/DAVexkitHost.h>
#include <Services/ScreenBrightness.h>
#include <gtest/gtest.h>

TEST(DADeviceContext, TheWatchContextStandsOnTheWatchServices)
{
    core::TemporaryWatchRoot root;
    services::ScreenBrightness::setShared(nullptr);
    auto context = DADeviceContext::watch();
    // The profile comes from the real component manager, the one the app shares.
    EXPECT_EQ(context.components, std::static_pointer_cast<DAProfileSource>(DAComponentManager::sharedInstance()));

    // A test's brightness request reaches the screen, animated or not.
    auto host = std::dynamic_pointer_cast<DAVexkitHost>(context.makeDiagnosticsHost());
    ASSERT_TRUE(host);
    struct Case {
        double asked;
        bool animate;
        double target;
    };
    const Case cases[] = {{0.2, false, 0.2}, {0.9, true, 0.9}, {1.5, false, 1.0}};
    for (const auto& c : cases) {
        host->host()->vk_forwardBrightness(c.asked, c.animate);
        auto screen = services::ScreenBrightness::shared();
        EXPECT_DOUBLE_EQ(screen->targetBrightness(), c.target) << c.asked;
        EXPECT_EQ(screen->isAnimating(), c.animate) << c.asked;
    }
    // Each host made for a device is wired alike.
    auto second = std::dynamic_pointer_cast<DAVexkitHost>(context.makeDiagnosticsHost());
    ASSERT_TRUE(second);
    EXPECT_NE(second->host(), host->host());
    second->host()->vk_forwardBrightness(0.3, false);
    EXPECT_DOUBLE_EQ(services::ScreenBrightness::shared()->targetBrightness(), 0.3);
    services::ScreenBrightness::setShared(nullptr);
}

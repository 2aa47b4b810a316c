/*
 * Tests the main screen and what hangs on it: the composed picture, window order, text size
 * notices, the first responder and the screen chosen for a device. Tests on the fixture get a
 * small screen of their own and drop the shared application afterwards; the device test installs
 * its own shared hardware objects for each case and clears them at the end.
 */
#include <Core/NotificationCenter.h>
#include <Hardware/DeviceIdentity.h>
#include <Hardware/Displays.h>
#include <UI/Application.h>
#include <UI/Image.h>
#include <UI/Renderer.h>
#include <UI/Screen.h>
#include <UI/ScrollView.h>
#include <UI/Window.h>
#include <cmath>
#include <gtest/gtest.h>

using namespace ui;

namespace {
struct ScreenFixture : ::testing::Test {
    // At scale 1 a point is one pixel, so the frames below can be checked with pixelAt at the same
    // numbers.
    void SetUp() override { Screen::setMainScreen(std::make_shared<Screen>(Size{40, 60}, 1.0)); }
    void TearDown() override
    {
        Application::resetShared();
        Screen::setMainScreen(nullptr);
    }
    std::shared_ptr<Window> window(double level, Rect frame, Color color, bool overlay = false)
    {
        auto w = Window::create(frame);
        w->setWindowLevel(level);
        w->setSystemOverlay(overlay);
        w->setBackgroundColor(color);
        w->makeKeyAndVisible();
        return w;
    }
};
}

TEST_F(ScreenFixture, DefaultTransformTurnsTheComposedScreenAboutItsCentre)
{
    // A red band across the top of the screen ends up across the bottom when turned by pi.
    auto w = window(0, {0, 0, 40, 10}, Color(1, 0, 0, 1));
    auto upright = Renderer::renderScreen();
    EXPECT_EQ(upright->pixelAt(20, 2).r, 255);
    EXPECT_EQ(upright->pixelAt(20, 57).r, 0);
    // Half a turn about the centre (20, 30) sends the band from y 0..10 to y 50..60, which takes
    // in the sampled row 57 and leaves row 2.
    Screen::mainScreen()->setDefaultTransform(AffineTransform::rotation(3.1415927f));
    auto turned = Renderer::renderScreen();
    EXPECT_EQ(turned->pixelAt(20, 2).r, 0);
    EXPECT_EQ(turned->pixelAt(20, 57).r, 255);
}

TEST_F(ScreenFixture, SystemOverlaysAreDrawnAboveEveryAppWindow)
{
    auto overlay = window(Window::kLevelAlert + 1000, {0, 0, 40, 60}, Color(0, 0, 1, 1), true);
    // Shown after the overlay and just as large, so it would hide the overlay if it were drawn
    // later. Its colour has no blue, so the blue pixel below must come from the overlay.
    auto sheet = window(4999, {0, 0, 40, 60}, Color(1, 0, 0, 1));
    auto windows = Application::shared()->windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows.back(), overlay);
    EXPECT_EQ(Renderer::renderScreen()->pixelAt(20, 30).b, 255);
}

TEST_F(ScreenFixture, ContentSizeCategoryChangesAreAnnounced)
{
    int posts = 0;
    std::string category;
    auto token = core::NotificationCenter::defaultCenter()->addObserver(
        ContentSizeCategoryDidChangeNotification, {}, {}, [&](const core::Notification& n) {
            ++posts;
            category = n.userInfo.get("category")->stringValue();
        });
    auto app = Application::shared();
    app->setPreferredContentSizeCategory("M");   // unchanged
    // Only this call changes anything, which holds as long as the application starts out at "M";
    // one post is expected from the two calls.
    app->setPreferredContentSizeCategory("XL");
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(category, "XL");
    // The observer holds references to posts and category, so it has to go before they leave
    // scope.
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(ScreenFixture, OneFirstResponderAtATime)
{
    auto a = std::make_shared<ScrollView>(), b = std::make_shared<ScrollView>();
    auto plain = std::make_shared<View>();
    EXPECT_FALSE(plain->becomeFirstResponder());
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(Responder::currentFirstResponder(), b);
    EXPECT_TRUE(b->resignFirstResponder());
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
}

TEST(MainScreenForDevice, TheProfilesGeometryElseTheVariantsScreen)
{
    struct Case {
        const char* name;
        std::optional<hw::ScreenGeometry> geometry;
        int64_t variant;
        Size size;
        double scale;
    };
    // In the last row a width of 0 alone voids the geometry, though height and scale are set, and
    // variant 0 then gives the compact size.
    const Case cases[] = {
        {"the profile's display", hw::ScreenGeometry{198, 242, 2}, 1, {198, 242}, 2},
        {"compact without a display", std::nullopt, 0, Screen::kCompactSize, 2},
        {"regular without a display", std::nullopt, 1, Screen::kRegularSize, 2},
        {"an empty display counts as none", hw::ScreenGeometry{0, 242, 2}, 0, Screen::kCompactSize, 2},
    };
    for (const auto& c : cases) {
        auto displays = hw::Displays::create();
        displays->setScreen(c.geometry);
        hw::Displays::setShared(displays);
        hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(c.variant));
        Screen::configureMainScreenForDevice();
        auto screen = Screen::mainScreen();
        EXPECT_EQ(screen->bounds().size.width, c.size.width) << c.name;
        EXPECT_EQ(screen->bounds().size.height, c.size.height) << c.name;
        EXPECT_EQ(screen->scale(), c.scale) << c.name;
    }
    hw::Displays::setShared(nullptr);
    hw::DeviceIdentity::setShared(nullptr);
    Screen::setMainScreen(nullptr);
}

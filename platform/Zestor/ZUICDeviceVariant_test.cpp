/*
 * Checks how the device's identity decides the variant, the layout and the main screen's size. The
 * tests work by replacing process-wide shared objects: a loaded or empty profile for the variant,
 * or an identity and displays set directly for the screen. Because these objects outlive a test,
 * the fixture clears them all afterwards.
 */
#include <Core/DeviceProfile.h>
#include <Hardware/DeviceIdentity.h>
#include <Hardware/Displays.h>
#include <UI/Screen.h>
#include <Zestor/ZUICDeviceVariant.h>
#include <Zestor/ZUICLayout.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string profilePath(const char* file)
{
    // Without the environment variable the path is relative to the working directory, which must
    // then be the source root.
    const char* source = std::getenv("ORRIN_SOURCE_DIR");
    return std::string(source ? source : ".") + "/sim/devices/" + file;
}

class DeviceVariantTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        core::DeviceProfile::setShared(nullptr);
        hw::DeviceIdentity::setShared(nullptr);
        hw::Displays::setShared(nullptr);
        ui::Screen::setMainScreen(nullptr);
    }
    // Runs this process as the watch the profile describes.
    void becomeWatch(const char* file)
    {
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::load(profilePath(file), &error);
        ASSERT_TRUE(profile) << (error ? error->localizedDescription() : file);
        core::DeviceProfile::setShared(profile);
        // Cleared so that identity and displays are taken from the new profile; the cases of one
        // test follow each other without a TearDown between them.
        hw::DeviceIdentity::setShared(nullptr);
        hw::Displays::setShared(nullptr);
    }
};

}

TEST_F(DeviceVariantTest, TheShippedWatchesGiveTheirVariants)
{
    struct Case {
        const char* file;
        int64_t variant;
        const ZUICLayout* layout;
    };
    const Case cases[] = {
        {"watch-compact.json", 0, &ZUICLayout::compact()},
        {"watch-regular.json", 1, &ZUICLayout::regular()},
        {"watch-faulty.json", 1, &ZUICLayout::regular()},
    };
    for (const auto& c : cases) {
        becomeWatch(c.file);
        EXPECT_EQ(zuic_deviceVariant(), c.variant) << c.file;
        // Compares addresses, so current() has to return the very object that compact() or
        // regular() returns, not an equal copy.
        EXPECT_EQ(&ZUICLayout::current(), c.layout) << c.file;
    }
}

TEST_F(DeviceVariantTest, AWatchWithoutAProfileIsRegular)
{
    core::DeviceProfile::setShared(core::DeviceProfile::empty());
    hw::DeviceIdentity::setShared(nullptr);
    EXPECT_EQ(zuic_deviceVariant(), 1);
}

TEST_F(DeviceVariantTest, MainScreenFollowsTheDisplayGeometryElseTheVariant)
{
    // Sets the variant directly, with no profile loaded, and the new displays name no geometry
    // yet.
    hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(0));
    auto displays = hw::Displays::create();
    hw::Displays::setShared(displays);
    zuic_configureMainScreen();
    EXPECT_EQ(ui::Screen::mainScreen()->bounds().size, ui::Screen::kCompactSize) << "no geometry: by the variant";

    // Width and height are in points: 198 by 242 at scale 2 gives bounds of 198 by 242, not 99 by
    // 121.
    displays->setScreen(hw::ScreenGeometry{198, 242, 2});
    zuic_configureMainScreen();
    EXPECT_EQ(ui::Screen::mainScreen()->bounds().size, (ui::Size{198, 242}));
    EXPECT_EQ(ui::Screen::mainScreen()->scale(), 2);

    // The screen already has a size from the call before, so this also shows that configuring
    // again replaces it.
    hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(1));
    displays->setScreen(std::nullopt);
    zuic_configureMainScreen();
    EXPECT_EQ(ui::Screen::mainScreen()->bounds().size, ui::Screen::kRegularSize);
}

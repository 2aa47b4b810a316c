/*
 * Exercises what follows the reset sheet: confirming, with the retry and the final failure, and
 * cancelling, with a second long press. These tests go the wearer's way, holding the side button
 * and tapping a row, then compare the requests that reached the registry and the migration client.
 * The last test stands apart and checks how the invertUI preference turns the scene.
 */
#include <Core/Log.h>
#include <Core/WatchFileSystem.h>
#include <migration/testing/TransitoFixture.h>


TEST_F(TransitoFixture, UnpairRetriesOnceWithoutTheDevice)
{
    struct Case {
        const char* name;
        bool withDevice, withoutDevice;
        std::vector<bool> requestsWithDevice;   // per request: was a device given
        bool logoStays;
        bool progressShownAgain;
        int errorLines;
    };
    // In the last row the request with the device fails, the one without it fails too, and only
    // then does the logo go and the progress return. In the second row the retry succeeds, so the
    // first failure leaves no trace on screen.
    const Case cases[] = {
        {"begins", true, true, {true}, true, false, 0},
        {"fails, then begins without the device", false, true, {true, false}, true, false, 0},
        {"fails twice", false, false, {true, false}, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry = KRPairedDeviceRegistry::create(std::make_shared<KRDevice>("Phone", "PAIR-1"));
        registry->setQueue(core::DispatchQueue::main());
        registry->setUnpairBegins(c.withDevice, c.withoutDevice);
        KRPairedDeviceRegistry::setShared(registry);
        migration = MVMigrationClient::createLocal();
        MVMigrationClient::setShared(migration);
        resetServices();
        launch();
        // Starts after the launch, so only lines from the reset flow are counted.
        core::LogCapture capture;
        // The timer fires at 10 s and the sheet is due 0.1 s later, still within the hold; the 0.2
        // s after it are margin.
        hold(10.5);
        time.advance(0.2);
        ASSERT_NE(sheetOnScreen(), nullptr);
        tapRow(0);   // "Reset"
        time.advance(0.1);
        auto requests = registry->requests();
        // Must stop the test on a mismatch, because the loop below indexes the expected list by
        // the number of actual requests.
        ASSERT_EQ(requests.size(), c.requestsWithDevice.size());
        for (size_t i = 0; i < requests.size(); ++i) {
            // The retry still carries the "device" key, with a null value.
            EXPECT_EQ(!requests[i].ifDictionary()->get("device")->isNull(), c.requestsWithDevice[i]) << i;
            EXPECT_TRUE(requests[i].ifDictionary()->get("obliterate")->boolValue());
        }
        EXPECT_EQ(QBALogoManager::sharedInstance()->logo() != nullptr, c.logoStays);
        // The long press accounts for the first false; true is added only by the final failure.
        EXPECT_EQ(migration->requests(), c.progressShownAgain ? (std::vector<bool>{false, true}) : std::vector<bool>{false});
        int retries = 0, finals = 0, errors = 0;
        for (const auto& e : capture.entries()) {
            retries += e.text.find("while unpairing/obliterating with device, retrying without device") != std::string::npos;
            finals += e.text.find("while obliterating without device") != std::string::npos;
            // Only the closing line of a double failure has both the error level and the prefix.
            // The two lines that quote the registry's error are logged at another level, so "fails
            // twice" counts one.
            errors += e.level == core::LogLevel::Error && e.text.rfind("[ERROR]", 0) == 0;
        }
        EXPECT_EQ(retries, c.requestsWithDevice.size() > 1 ? 1 : 0);
        EXPECT_EQ(finals, c.withDevice || c.withoutDevice ? 0 : 1);
        EXPECT_EQ(errors, c.errorLines);
        app->stopSystemApp();
        app.reset();
    }
}

TEST_F(TransitoFixture, ConfirmShowsTheLogoAboveEverythingAndErases)
{
    // Gives the erase something to remove: without it, the check that /var/mobile is gone could
    // pass because it was never there.
    core::WatchFileSystem::writeFileAtomically("/var/mobile/Media/photo.jpg", "jpeg");
    launch();
    hold(10.5);
    time.advance(0.2);
    ASSERT_NE(sheetOnScreen(), nullptr);
    tapRow(0);
    time.advance(0.1);
    auto logo = QBALogoManager::sharedInstance()->logo();
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->isVisible());
    // The logo has to cover the sheet's window, which was raised to 4999, so being above the plain
    // alert level would not be enough.
    EXPECT_EQ(logo->windowLevel(), ui::Window::kLevelAlert + 1000);
    EXPECT_EQ(ui::Application::shared()->windows().back(), logo) << "above the sheet's 4999";
    EXPECT_FALSE(core::WatchFileSystem::exists("/var/mobile"));
    EXPECT_TRUE(core::WatchFileSystem::exists(KRPairedDeviceRegistry::kEraseRecordPath));
    // Asking again while the logo is up must keep the same window; the count of overlays below
    // confirms that no other was added.
    QBALogoManager::sharedInstance()->showLogo();
    EXPECT_EQ(QBALogoManager::sharedInstance()->logo(), logo) << "no second window";
    size_t overlays = 0;
    for (const auto& w : ui::Application::shared()->windows())
        overlays += w->isSystemOverlay();
    EXPECT_EQ(overlays, 1u);
}

TEST_F(TransitoFixture, CancelShowsTheProgressAgainAndALaterPressShowsTheSheetAgain)
{
    launch();
    hold(10.5);
    time.advance(0.2);
    auto sheet = sheetOnScreen();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(migration->state().visible);
    tapRow(1);   // "Cancel"
    EXPECT_TRUE(migration->state().visible);
    EXPECT_EQ(sheetOnScreen(), sheet) << "the sheet stays the window's root";
    // Cancelling never reaches the registry.
    EXPECT_TRUE(registry->requests().empty());

    time.advance(2);
    hold(10.5);
    time.advance(0.2);
    EXPECT_FALSE(migration->state().visible);
    EXPECT_EQ(sheetOnScreen(), sheet);
    // The sheet was still the root after the cancel, so finding it there proves little. The
    // slide-in animation and the hidden progress show that the second press worked.
    EXPECT_NE(sheet->contentView()->layer()->animationForKey(MRLAlertSheetViewController::kSlideInKey), nullptr);
    EXPECT_EQ(migration->requests(), (std::vector<bool>{false, true, false}));
}

TEST_F(TransitoFixture, InvertUIPreferenceRotatesTheScene)
{
    struct Case {
        const char* name;
        std::optional<core::Value> value;
        bool rotated;
    };
    // The value is read as a boolean whatever its type: the text "yes" turns the scene, the number
    // 0 does not. The missing row removes the key, so a value left by an earlier row cannot count.
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"NO", core::Value(false), false},
        {"YES", core::Value(true), true},
        {"text yes", core::Value("yes"), true},
        {"the number 0", core::Value(0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous row's orientation lock and scene transform. The block below ends the
        // controller's life before the next reset.
        resetServices();
        {
            auto prefs = core::Preferences::forDomain("com.tamber.kelo");
            if (c.value)
                prefs->setValue("invertUI", *c.value);
            else
                prefs->removeValue("invertUI");
            // The preference has to be stored before the controller is created, since the result
            // is checked right after its construction.
            prefs->synchronize();
            QBAOrientationController controller;
            EXPECT_EQ(controller.sceneTransform() != nullptr, c.rotated);
            EXPECT_EQ(RVSHIDServicesIsOrientationLocked(), !c.rotated);
            EXPECT_EQ(RVSHIDServicesDeviceInterfaceOrientation(), c.rotated ? 2 : 1);
            auto transform = ui::Screen::mainScreen()->defaultTransform();
            if (c.rotated) {
                EXPECT_FLOAT_EQ(static_cast<float>(controller.sceneTransform()->radians()), 3.1415927f);
                // A half turn gives cos(pi) = -1 on the diagonal; the tolerance allows for
                // rounding.
                EXPECT_NEAR(transform.a, -1, 1e-6);
                EXPECT_NEAR(transform.d, -1, 1e-6);
                EXPECT_EQ(VSSceneManager::sharedInstance()->defaultTransform(), controller.sceneTransform());
            } else {
                EXPECT_TRUE(transform.isIdentity());
            }
        }
    }
}

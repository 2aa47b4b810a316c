// migration/testing/TransitoFixture.h
#pragma once
#include <Core/Preferences.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/VirtualClock.h>
#include <Hardware/DeviceIdentity.h>
#include <Hardware/HardwareButtons.h>
#include <Services/KRPairedDeviceRegistry.h>
#include <Services/MVMigrationClient.h>
#include <Services/RVSEventFocusManager.h>
#include <Services/RVSHIDEventRouterManager.h>
#include <Services/RVSHIDServices.h>
#include <UI/Application.h>
#include <UI/ResourceBundle.h>
#include <UI/Screen.h>
#include <UI/TouchInjector.h>
#include <Vestan/VSSceneManager.h>
#include <Zestor/ZUICBlurViewFactory.h>
#include <gtest/gtest.h>
#include <migration/MRLAlertSheetViewController.h>
#include <migration/QBAHIDEventController.h>
#include <migration/QBALogoManager.h>
#include <migration/TRAppDelegate.h>
#include <migration/TRApplication.h>
#include <algorithm>
#include <cstdlib>

// A watch in the middle of a migration, in this process under the virtual clock: the buttons, the event
// routing, a paired-device registry and the migration client (the in-process stand-ins), Transito's string
// table, and the app launched as the system would launch it.
class TransitoFixture : public ::testing::Test {
protected:
    core::VirtualTime time;
    core::TemporaryWatchRoot root;
    std::shared_ptr<hw::HardwareButtons> buttons = hw::HardwareButtons::create({hw::kButtonCrown, hw::kButtonSide});
    std::shared_ptr<KRPairedDeviceRegistry> registry =
        KRPairedDeviceRegistry::create(std::make_shared<KRDevice>("Phone", "PAIR-1"));
    std::shared_ptr<MVMigrationClient> migration = MVMigrationClient::createLocal();
    std::shared_ptr<TRApplication> app;
    std::shared_ptr<TRAppDelegate> delegate;

    void SetUp() override
    {
        hw::HardwareButtons::setShared(buttons);
        resetServices();
        registry->setQueue(core::DispatchQueue::main());
        KRPairedDeviceRegistry::setShared(registry);
        MVMigrationClient::setShared(migration);
        if (const char* source = std::getenv("ORRIN_SOURCE_DIR"))
            ui::ResourceBundle::setMainBundle(ui::ResourceBundle::bundleWithPath(std::string(source) + "/migration/Resources"));
    }
    void TearDown() override
    {
        if (app)
            app->stopSystemApp();
        app.reset();
        delegate.reset();
        resetServices();
        KRPairedDeviceRegistry::setShared(nullptr);
        MVMigrationClient::setShared(nullptr);
        hw::HardwareButtons::setShared(nullptr);
        hw::DeviceIdentity::setShared(nullptr);
        ui::ResourceBundle::setMainBundle(nullptr);
        ui::Screen::setMainScreen(nullptr);
        MRLAlertSheetViewController::resetSpecForTesting();
    }
    static void resetServices()
    {
        RVSHIDEventRouterManager::resetSharedInstance();
        RVSEventFocusManager::resetSharedInstance();
        QBAHIDEventController::resetSharedController();
        QBALogoManager::resetSharedInstance();
        VSSceneManager::resetSharedInstance();
        RVSHIDServicesResetForTesting();
        ZUICBlurViewFactory::resetSharedFactory();
        ui::Application::resetShared();
    }

    void launch()
    {
        app = std::make_shared<TRApplication>();
        delegate = TRAppDelegate::create();
        app->setDelegate(delegate);
        ZUICApplication::setSharedApplication(app);
        ASSERT_TRUE(app->launchSystemApp());
    }
    void side(bool down)
    {
        buttons->press(hw::kButtonSide, down ? hw::kButtonEventDown : hw::kButtonEventUp);
        time.advance(0.001);   // key events reach the app on the main queue
    }
    // Holds the side button for `seconds` and lets it go.
    void hold(double seconds)
    {
        side(true);
        time.advance(seconds);
        side(false);
    }
    std::shared_ptr<MRLAlertSheetViewController> sheetOnScreen() const
    {
        return std::dynamic_pointer_cast<MRLAlertSheetViewController>(delegate->window()->rootViewController());
    }
    // Taps the sheet's row the way the wearer would.
    void tapRow(int64_t row)
    {
        auto sheet = sheetOnScreen();
        ASSERT_NE(sheet, nullptr);
        delegate->window()->layoutIfNeeded();
        auto table = sheet->tableView();
        ui::Rect r = table->convertRectToView(table->rectForRowAtIndexPath({0, row}), nullptr);
        ui::TouchInjector touches(delegate->window());
        // The last row may reach below the screen: the wearer taps the part that shows.
        double y = std::min(r.y() + r.height() / 2, delegate->window()->bounds().height() - 3);
        touches.down({r.x() + r.width() / 2, y});
        touches.up();
        time.advance(0.001);
    }
};

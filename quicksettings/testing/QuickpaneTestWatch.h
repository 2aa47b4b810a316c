// quicksettings/testing/QuickpaneTestWatch.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/VirtualClock.h>
#include <Hardware/DeviceAnswers.h>
#include <Hardware/DeviceIdentity.h>
#include <Merrow/MRLSConnectionStatusService.h>
#include <Merrow/MRLSNavigationService.h>
#include <Merrow/MRLSWaterLock.h>
#include <Services/KFMCompanionLocatorConnection.h>
#include <Services/KMCAudioRouteTable.h>
#include <Services/KPSManager.h>
#include <Services/NotificationSettingsState.h>
#include <Services/ProfileConnection.h>
#include <Services/SensitiveURL.h>
#include <Services/Tallybook.h>
#include <Services/VuroVirtualDisplaySession.h>
#include <System/NotifyService.h>
#include <System/SystemReset.h>
#include <UI/Application.h>
#include <UI/Device.h>
#include <UI/Screen.h>
#include <quicksettings/KPRFGlanceLayout.h>
#include <quicksettings/KPRFResources.h>

// A simulated watch for the glance's tests: virtual time, a private watch root, a compact or regular screen and
// every substitute the glance touches in its first state. What a test changes it sets on the substitutes.
struct QuickpaneTestWatch {
    // Variant 0 gives the compact screen, any other value the regular one.
    struct Options {
        int64_t variant = 0;
        bool internalInstall = false;
        bool waterLockSupported = false;
        bool encoder = false;
        bool storeDemo = false;
    };

    // Replaces process-wide objects, so only one test watch may exist at a time: a second would
    // take over the first one's substitutes, and its end would clear them. The members are built
    // before this body runs, so the resets below already happen under the private root and virtual
    // time.
    explicit QuickpaneTestWatch(Options o) : options(o)
    {
        hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(o.variant, {}, o.storeDemo));
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(
            o.variant == 0 ? ui::Screen::kCompactSize : ui::Screen::kRegularSize, 2));
        auto answers = hw::DeviceAnswers::create();
        answers->setAnswer("tamber-internal-install", o.internalInstall);
        answers->setAnswer(hw::kQDWaterLockSupportQuestion, o.waterLockSupported);
        answers->setAnswer("H264Encoder1080p60", o.encoder);
        answers->setAnswer("BatteryCurrentCapacity", int64_t(78));
        // These must agree with the screen chosen above, so the same test of the variant picks
        // them.
        answers->setAnswer("main-screen-width", int64_t(o.variant == 0 ? 324 : 368));
        answers->setAnswer("main-screen-height", int64_t(o.variant == 0 ? 394 : 448));
        hw::DeviceAnswers::setShared(answers);
        // Clears what an earlier test may have left. It comes before the ringer state is set, so
        // that no reset can undo that.
        resetShared();
        KPRFResetGlanceLayoutForTesting();
        // The watch boots with its ringer on.
        sys::NotifyService::shared()->setState("com.tamber.lobbor.ringerstate", 1);
    }
    QuickpaneTestWatch() : QuickpaneTestWatch(Options{}) {}

    // The shared objects are reset while the device answers, the identity and the screen are still
    // in place; only then are those taken away. The root and the clock outlive this body, since
    // members are destroyed after it.
    ~QuickpaneTestWatch()
    {
        resetShared();
        KPRFResetGlanceLayoutForTesting();
        hw::DeviceAnswers::setShared(nullptr);
        hw::DeviceIdentity::setShared(nullptr);
        ui::Screen::setMainScreen(nullptr);
    }

    // Leaves the identity, the device answers and the main screen alone: the constructor sets
    // those and the destructor clears them.
    static void resetShared()
    {
        sys::SystemReset::resetForTesting();
        ui::Application::resetShared();
        ui::Device::resetCurrentForTesting();
        ProfileConnection::resetSharedForTesting();
        KFMCompanionLocatorConnection::resetSharedForTesting();
        KMCAudioRouteTable::setShared(nullptr);
        NotificationSettingsState::resetSharedForTesting();
        MRLSConnectionStatusService::resetSharedForTesting();
        MRLSNavigationService::resetSharedForTesting();
        MRLSWaterLock::resetForTesting();
        VuroVirtualDisplaySession::resetForTesting();
        KPSManager::resetRecordForTesting();
        Tallybook::resetRecordForTesting();
        SensitiveURL::resetRecordForTesting();
    }

    // Lets what is due now run (main-queue hops, zero-delay timers).
    void settle() { time.advance(0); }

    Options options;
    // Declared before the clock, so it is built first and destroyed last.
    core::TemporaryWatchRoot root;
    core::VirtualTime time;
};

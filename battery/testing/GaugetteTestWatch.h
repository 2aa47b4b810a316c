// battery/testing/GaugetteTestWatch.h
#pragma once
#include <Core/TemporaryWatchRoot.h>
#include <Core/VirtualClock.h>
#include <Hardware/DeviceAnswers.h>
#include <Hardware/DeviceIdentity.h>
#include <System/SystemReset.h>
#include <UI/Application.h>
#include <UI/Device.h>
#include <UI/NumberFormatter.h>
#include <UI/Screen.h>
#include <battery/PWRGContentView.h>
#include <battery/PWRGFontDescriptor.h>

// A simulated watch for the battery glance's tests: virtual time, a private watch root, a compact or regular
// screen at 2x, left-to-right English, and the battery the device answers give.
struct GaugetteTestWatch {
    struct Options {
        int64_t variant = 1;
        bool storeDemo = false;
        int64_t batteryPercent = 78;
        bool charger = false;
    };

    explicit GaugetteTestWatch(Options o) : options(o)
    {
        hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(o.variant, {}, o.storeDemo));
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(
            o.variant == 0 ? ui::Screen::kCompactSize : ui::Screen::kRegularSize, 2));
        auto answers = hw::DeviceAnswers::create();
        answers->setAnswer("BatteryCurrentCapacity", o.batteryPercent);
        answers->setAnswer("ExternalPowerSourceConnected", o.charger);
        hw::DeviceAnswers::setShared(answers);
        ui::Locale::setCurrentForTesting("en_US");
        reset();
    }
    GaugetteTestWatch() : GaugetteTestWatch(Options{}) {}
    ~GaugetteTestWatch()
    {
        reset();
        ui::Locale::setCurrentForTesting({});
        hw::DeviceAnswers::setShared(nullptr);
        hw::DeviceIdentity::setShared(nullptr);
        ui::Screen::setMainScreen(nullptr);
    }

    static void reset()
    {
        sys::SystemReset::resetForTesting();
        ui::Application::resetShared();
        ui::Device::resetCurrentForTesting();
        PWRGFonts::resetCachesForTesting();
        PWRGContentView::resetFakeBatteryForTesting();
    }

    // Lets what is due now run (main-queue hops, zero-delay timers).
    void settle() { time.advance(0); }

    Options options;
    core::TemporaryWatchRoot root;
    core::VirtualTime time;
};

// Testery/Common/testing/DATouchTestWatch.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/VirtualClock.h>
#include <Hardware/DeviceAnswers.h>
#include <UI/Device.h>
#include <UI/Screen.h>
#include <UI/TouchInjector.h>
#include <Vexbase/VBTestAutomation.h>
#include <memory>
#include <optional>

// The watch of one touch test, under the virtual clock: its device answers (external power and charging), the
// toolkit's device with its battery, the main screen and test automation switched on. Everything is put back
// at the end, so that no test leaves a seam set.
class DATouchTestWatch {
public:
    core::TemporaryWatchRoot root;   // the automation records go here
    core::VirtualTime time;
    std::shared_ptr<hw::DeviceAnswers> answers = hw::DeviceAnswers::create();

    explicit DATouchTestWatch(std::optional<bool> powerConnected = true, double screenScale = 2)
    {
        hw::DeviceAnswers::setShared(answers);
        ui::Device::resetCurrentForTesting();
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::kRegularSize, screenScale));
        VBTestAutomation::resetSharedInstance();
        VBTestAutomation::sharedInstance()->setTestAutomationEnabled(true);
        setPower(powerConnected);
    }
    ~DATouchTestWatch()
    {
        time.advance(0);
        VBTestAutomation::resetSharedInstance();
        ui::Screen::setMainScreen({});
        ui::Device::resetCurrentForTesting();
        hw::DeviceAnswers::setShared({});
    }
    DATouchTestWatch(const DATouchTestWatch&) = delete;
    DATouchTestWatch& operator=(const DATouchTestWatch&) = delete;

    // What the device answers about external power (nothing: no answer), as the watch starts.
    void setPower(std::optional<bool> connected)
    {
        if (connected) {
            answers->setAnswer("ExternalPowerSourceConnected", *connected);
            answers->setAnswer("BatteryIsCharging", *connected);
        }
    }
    // The wearer plugs the charger in or pulls it: the battery state changes and is posted.
    void setCharger(bool connected, float level = 0.5f)
    {
        ui::Device::current()->setBattery(level, connected);
        setPower(connected);
        time.advance(0);
    }
    // Another client switched battery monitoring off: the state reads undetermined when it is next posted.
    void postUndeterminedBatteryState()
    {
        ui::Device::current()->setBatteryMonitoringEnabled(false);
        core::NotificationCenter::defaultCenter()->post(ui::DeviceBatteryStateDidChangeNotification,
                                                        ui::Device::current());
        time.advance(0);
    }
    // Test-automation events of that name so far.
    std::vector<core::Dictionary> events(const std::string& name) const
    {
        std::vector<core::Dictionary> found;
        for (const auto& record : VBTestAutomation::sharedInstance()->records())
            if (record.kind == "event" && record.name == name)
                found.push_back(record.info);
        return found;
    }
    std::optional<core::Dictionary> configuration() const
    {
        for (const auto& record : VBTestAutomation::sharedInstance()->records())
            if (record.kind == "configuration")
                return record.info;
        return std::nullopt;
    }
};

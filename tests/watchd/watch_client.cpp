// A process of the simulated watch for the system server's tests: takes commands on standard input, one per
// line, and reports what it did and what reached it on standard output, one line each.
//   listen NAME                  -> "listening"; each delivery: "got NAME PID UID STATE"
//   post NAME | setstate NAME V  -> "posted STATUS" | "set STATUS"
//   getstate NAME                -> "state STATUS VALUE"
//   listener PRIORITY consume|decline -> "added"; each offer: "offered PRIORITY BUTTON EVENT"
//   press BUTTON EVENT           -> "pressed 0|1"
//   window | hide                -> "shown" | "hidden"; each touch on the window: "touched X Y"
//   front                        -> "front 0|1"
//   deliver ACTION {JSON FIELDS} -> "delivered N"
//   taps N                       -> "tapped N": taps number i at (i % 180, i / 180) for i < N, sent at once, without
//                                   waiting for the server
//   close                        -> "closed"  (leaves the server on purpose)
//   error                        -> "error TEXT" (the channel's last error, "none" without one)
//   battery                      -> "battery CAPACITY POWERED CHARGING DEVICE-PERCENT DEVICE-STATE" (the answers,
//                                   then the toolkit's device, monitored)
//   monitor                      -> "monitoring"; each battery notification: "noted level|state", each accessory
//                                   change: "accessory NAME"
//   accessories                  -> "accessories NAME:LEVEL ..." (the connected ones; "-" without a level)
//   exit
#include <Core/DispatchQueue.h>
#include <Core/Json.h>
#include <Core/RunLoop.h>
#include <Core/Thread.h>
#include <Core/NotificationCenter.h>
#include <Hardware/DeviceAnswers.h>
#include <Hardware/HardwareButtons.h>
#include <Radios/AccessoryManager.h>
#include <UI/Device.h>
#include <cmath>
#include <System/FrontWindow.h>
#include <System/NotifyService.h>
#include <System/SystemChannel.h>
#include <System/SystemProtocol.h>
#include <System/WearerDispatch.h>
#include <UI/Touch.h>
#include <UI/Window.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

namespace {

std::mutex outputMutex;

void say(const std::string& line)
{
    std::lock_guard lock(outputMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class TouchReport : public ui::View {
public:
    using View::View;
    void touchesBegan(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>&) override
    {
        for (const auto& t : touches) {
            auto p = t->locationInView(this);
            say("touched " + std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y)));
        }
    }
};

std::shared_ptr<ui::Window> window;

void run(const std::string& line)
{
    std::istringstream in(line);
    std::string command;
    in >> command;
    auto notify = sys::NotifyService::shared();
    if (command == "listen") {
        std::string name;
        in >> name;
        int token = 0;
        notify->registerDispatch(name, &token, core::DispatchQueue::create("client.notify"), [](const sys::NotifyPost& p) {
            say("got " + p.name + " " + std::to_string(p.pid) + " " + std::to_string(p.uid) + " " + std::to_string(p.state));
        });
        say("listening");
    } else if (command == "post") {
        std::string name;
        in >> name;
        say("posted " + std::to_string(notify->post(name)));
    } else if (command == "setstate") {
        std::string name;
        uint64_t value = 0;
        in >> name >> value;
        say("set " + std::to_string(notify->setState(name, value)));
    } else if (command == "getstate") {
        std::string name;
        in >> name;
        uint64_t value = 0;
        auto status = notify->getState(name, &value);
        say("state " + std::to_string(status) + " " + std::to_string(value));
    } else if (command == "listener") {
        int priority = 0;
        std::string answer;
        in >> priority >> answer;
        bool consume = answer == "consume";
        hw::HardwareButtons::shared()->addListener(priority, [priority, consume](const hw::HardwareButtonEvent& e) {
            say("offered " + std::to_string(priority) + " " + std::to_string(e.button) + " " + std::to_string(e.event));
            return consume;
        });
        say("added");
    } else if (command == "press") {
        uint32_t button = 0, event = 0;
        in >> button >> event;
        say(std::string("pressed ") + (hw::HardwareButtons::shared()->press(button, event) ? "1" : "0"));
    } else if (command == "window") {
        core::DispatchQueue::main()->sync([] {
            window = ui::Window::create({0, 0, 184, 224});
            window->addSubview(std::make_shared<TouchReport>(ui::Rect{0, 0, 184, 224}));
            window->makeKeyAndVisible();
        });
        say("shown");
    } else if (command == "hide") {
        core::DispatchQueue::main()->sync([] { window->setHidden(true); });
        say("hidden");
    } else if (command == "front") {
        say(std::string("front ") + (sys::FrontWindow::shared()->isFront() ? "1" : "0"));
    } else if (command == "deliver") {
        std::string action, rest;
        in >> action;
        std::getline(in, rest);
        core::ErrorPtr error;
        auto fields = core::Json::parse(rest.empty() ? "{}" : rest, &error);
        auto reached = sys::WearerDispatch::shared()->deliver(
            {action, fields.isDictionary() ? *fields.ifDictionary() : core::Dictionary()});
        say("delivered " + std::to_string(reached));
    } else if (command == "taps") {
        int count = 0;
        in >> count;
        auto channel = sys::SystemChannel::shared();
        for (int i = 0; i < count; ++i)
            channel->send(sys::op::kWearerDeliver, {"tap", core::Dictionary{{"point", core::Array{i % 180, i / 180}}, {"hold", 0.0}}});
        say("tapped " + std::to_string(count));
    } else if (command == "close") {
        sys::SystemChannel::shared()->close();
        say("closed");
    } else if (command == "error") {
        auto error = sys::SystemChannel::shared()->lastError();
        say("error " + (error ? error->localizedDescription() : std::string("none")));
    } else if (command == "battery") {
        auto device = ui::Device::current();
        device->setBatteryMonitoringEnabled(true);
        say("battery " + std::to_string(hw::QDGetSInt64Answer("BatteryCurrentCapacity", -1)) + " " +
            std::to_string(hw::QDGetBoolAnswer("ExternalPowerSourceConnected")) + " " +
            std::to_string(hw::QDGetBoolAnswer("BatteryIsCharging")) + " " +
            std::to_string(std::lround(device->batteryLevel() * 100)) + " " + std::to_string(device->batteryState()));
    } else if (command == "monitor") {
        ui::Device::current()->setBatteryMonitoringEnabled(true);
        radios::AccessoryManager::shared();
        auto center = core::NotificationCenter::defaultCenter();
        center->addObserver(ui::DeviceBatteryLevelDidChangeNotification, {}, {}, [](const core::Notification&) { say("noted level"); });
        center->addObserver(ui::DeviceBatteryStateDidChangeNotification, {}, {}, [](const core::Notification&) { say("noted state"); });
        center->addObserver(radios::AccessoryManager::kAccessoriesDidChangeNotification, {}, {}, [](const core::Notification& n) {
            say("accessory " + n.userInfo.get("accessory")->stringValue());
        });
        say("monitoring");
    } else if (command == "accessories") {
        std::string line = "accessories";
        for (const auto& a : radios::AccessoryManager::shared()->connectedAccessories())
            line += " " + a.name + ":" + (a.batteryLevel ? std::to_string(std::lround(*a.batteryLevel)) : "-");
        say(line);
    } else if (command == "exit") {
        std::fflush(nullptr);
        std::_Exit(0);
    } else {
        say("unknown " + command);
    }
}

}

int main()
{
    // Hardware buttons of this watch: crown, side and ringer switch, whatever the profile says.
    hw::HardwareButtons::setShared(hw::HardwareButtons::create({hw::kButtonCrown, hw::kButtonSide, hw::kButtonRingerSwitch}));
    auto reader = core::Thread::create("client.stdin", [] {
        std::string line;
        while (std::getline(std::cin, line))
            run(line);
        std::fflush(nullptr);
        std::_Exit(0);
    });
    say("ready");
    core::RunLoop::main()->run();
    return 0;
}

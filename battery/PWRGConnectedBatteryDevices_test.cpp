/*
 * Checks how a device list becomes the glance's accessory row, first on the plain scan and then on
 * a live controller. The scan table feeds hand-made records to fromDevices and compares the names
 * of rowDevices. GlanceStage installs an accessory manager from a JSON profile before it creates
 * the controller and window; the second test then delivers accessory events, lets the clock run
 * and reads the row and layout. The manager and the battery controller are shared by the process,
 * so the stage replaces them at the start and clears them at the end.
 */
#include <Core/DeviceProfile.h>
#include <Radios/AccessoryManager.h>
#include <Services/CHBatteryDeviceController.h>
#include <System/WearerDispatch.h>
#include <UI/Label.h>
#include <UI/Window.h>
#include <battery/CHZUIAccessoryBatteryView.h>
#include <battery/PWRGConnectedBatteryDevices.h>
#include <battery/PWRGContentView.h>
#include <battery/PWRGGlanceTableViewController.h>
#include <battery/testing/GaugetteTestWatch.h>
#include <gtest/gtest.h>

namespace {
using Device = std::shared_ptr<CHBatteryDevice>;

// This vendor and product identifier are the pair fromDevices tests for, so the record can fill
// the left, right or case slot but not the other slot.
Device part(const char* name, uint64_t parts, bool connected = true)
{
    return CHBatteryDevice::create({name, false, 1, kCHBatteryDeviceR227ProductIdentifier, parts, name, 50, false, connected});
}
// Vendor 76 fails the earbud test, so the record can land only in the other slot, and only while
// connected.
Device other(const char* name, bool connected = true)
{
    return CHBatteryDevice::create({name, false, 76, 12, 0, name, 40, false, connected});
}
std::vector<std::string> names(const std::vector<Device>& devices)
{
    std::vector<std::string> out;
    for (const auto& d : devices)
        out.push_back(d->name());
    return out;
}
}

TEST(PWRGConnectedBatteryDevices, ScanTable)
{
    // The internal flag makes the scan skip this record before it looks at vendor or connection.
    auto watch = CHBatteryDevice::create({"internal", true, 1, 0, 0, "Watch", 78, false, true});
    auto lr = part("LR", CHBatteryDevicePartLeft | CHBatteryDevicePartRight);
    auto left = part("L", CHBatteryDevicePartLeft);
    auto right = part("R", CHBatteryDevicePartRight);
    auto casePart = part("C", CHBatteryDevicePartCase);
    auto goneLeft = part("L gone", CHBatteryDevicePartLeft, false);
    auto goneRight = part("R gone", CHBatteryDevicePartRight, false);
    // Matched as an earbud record, yet without a part bit it fills no slot, and it does not fall
    // through to the other slot.
    auto noParts = part("no parts", 0);
    auto charger = other("charger");
    auto keyboard = other("keyboard");
    auto offline = other("offline", false);
    struct Case {
        const char* what;
        std::vector<Device> devices;
        std::vector<std::string> row;
    };
    // In the first row LR fills left and right with one record and C fills the case slot;
    // rowDevices tests the left and right pair first, so it returns LR twice. With just L and C
    // the pair test fails and the case leads the slot order, hence C alone.
    const Case cases[] = {
        {"left and right with the case: the case is not shown", {watch, lr, casePart}, {"LR", "LR"}},
        {"two records for the two earbuds", {watch, left, right, casePart}, {"L", "R"}},
        {"the case alone", {watch, goneLeft, goneRight, casePart}, {"C"}},
        {"the case with one earbud", {watch, left, casePart}, {"C"}},
        {"earbud parts all gone: another accessory instead", {watch, goneLeft, goneRight, charger}, {"charger"}},
        {"earbuds beat another accessory", {watch, charger, right}, {"R"}},
        {"two other accessories: the last one", {watch, charger, keyboard}, {"keyboard"}},
        {"another accessory that is not connected", {watch, offline}, {}},
        {"an earbud record without parts", {watch, noParts}, {}},
        {"the watch alone", {watch}, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        auto found = PWRGConnectedBatteryDevices::fromDevices(c.devices);
        EXPECT_EQ(names(found.rowDevices()), c.row) << c.what;
        EXPECT_EQ(found.anyConnected(), !c.row.empty()) << c.what;
        if (found.earbudsConnected()) {
            EXPECT_EQ(found.other, nullptr) << c.what << ": no other device kept beside the earbuds";
        }
    }
    auto a = PWRGConnectedBatteryDevices::fromDevices({watch, lr, casePart});
    EXPECT_TRUE(a.sameObjects(PWRGConnectedBatteryDevices::fromDevices({watch, lr, casePart})));
    // Same fields as lr but a new object; shared_ptr compares addresses, so this must count as a
    // change.
    auto equalButNew = part("LR", CHBatteryDevicePartLeft | CHBatteryDevicePartRight);
    EXPECT_FALSE(a.sameObjects(PWRGConnectedBatteryDevices::fromDevices({watch, equalButNew, casePart})))
        << "identity, not equality";
}

namespace {
constexpr const char* kAccessories = R"({"accessories": {"accessories": [
    {"name": "Budrin", "vendor": 1, "productIdentifier": 8206, "parts": ["left", "right"], "battery": {"level": 80}},
    {"name": "Budrin case", "vendor": 1, "productIdentifier": 8206, "parts": ["case"],
     "battery": {"level": 55, "charging": true}},
    {"name": "Sport headphones", "vendor": 76, "productIdentifier": 12, "battery": {"level": 40}, "connected": false}
]}})";

// The glance's controller on a watch with earbuds, their case and headphones that are not connected.
struct GlanceStage {
    // The battery controller is reset after the manager is replaced and before the glance
    // controller is created, so no instance from an earlier test is carried into this one.
    explicit GlanceStage(GaugetteTestWatch& w) : watch(w)
    {
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::fromJson(kAccessories, "gaugette.json", &error);
        radios::AccessoryManager::setShared(radios::AccessoryManager::fromProfile(*profile, &error));
        CHBatteryDeviceController::resetSharedInstanceForTesting();
        controller = PWRGGlanceTableViewController::create();
        window = ui::Window::createOnMainScreen();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        settle();
    }
    ~GlanceStage()
    {
        window->setHidden(true);
        window.reset();
        controller.reset();
        CHBatteryDeviceController::resetSharedInstanceForTesting();
        radios::AccessoryManager::setShared(nullptr);
    }
    // Advances the clock 1.5 seconds in three steps, so work scheduled during one step can run in
    // a later one, then forces layout so that frames can be read at once.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            watch.time.advance(0.5);
        window->layoutIfNeeded();
    }
    void accessory(const char* event, const char* name)
    {
        sys::WearerDispatch::shared()->deliver({"accessory", core::Dictionary{{"event", event}, {"accessory", name}}});
        settle();
    }
    // The separator may be null, so it is tested before its superview is read.
    bool rowShown() const
    {
        return controller->accessoryView()->superviewPointer() && controller->separatorView() &&
               controller->separatorView()->superviewPointer();
    }
    GaugetteTestWatch& watch;
    std::shared_ptr<PWRGGlanceTableViewController> controller;
    std::shared_ptr<ui::Window> window;
};
}

// The steps build on each other: earbuds with their case, the case alone, nothing, then the
// headphones that the profile lists as disconnected.
TEST(PWRGGlanceTableViewController, DeviceChangesChooseTheRowAndTheLayout)
{
    GaugetteTestWatch watch;
    GlanceStage stage(watch);
    EXPECT_EQ(stage.controller->layoutType(), 1u);
    EXPECT_EQ(stage.controller->contentView()->layoutType(), 1u);
    EXPECT_TRUE(stage.rowShown());
    EXPECT_EQ(stage.controller->accessoryView()->layoutKind(), 6);
    EXPECT_EQ(stage.controller->accessoryView()->frame().y(), 141.5);

    uint64_t updates = stage.controller->updateAllCount();
    // Calls the change handler by hand while the devices are unchanged, so the update count must
    // stay put.
    stage.controller->connectedDevicesDidChange(nullptr);
    EXPECT_EQ(stage.controller->updateAllCount(), updates) << "the same devices again: nothing to do";

    stage.accessory("disconnect", "Budrin");
    EXPECT_EQ(stage.controller->accessoryView()->layoutKind(), 7) << "the case alone";
    EXPECT_EQ(stage.controller->connectedDevices().left, nullptr) << "the earbuds that went away are cleared";

    stage.accessory("disconnect", "Budrin case");
    EXPECT_FALSE(stage.rowShown());
    EXPECT_EQ(stage.controller->layoutType(), 0u);
    EXPECT_FALSE(stage.controller->isBatteryDeviceConnected());

    stage.accessory("connect", "Sport headphones");
    EXPECT_TRUE(stage.rowShown());
    EXPECT_EQ(stage.controller->accessoryView()->layoutKind(), 4) << "another accessory: the titled ring";
    EXPECT_EQ(stage.controller->accessoryView()->title()->text(), "Sport headphones");
}

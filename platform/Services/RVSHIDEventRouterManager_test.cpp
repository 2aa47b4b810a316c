/*
 * Presses simulated buttons and checks which key events reach this process's handler under
 * different routers and foreground apps. The fixture sets up fresh shared objects for each test
 * and records what arrives as text. A separate test covers the orientation functions of
 * RVSHIDServices.
 */
#include <Core/VirtualClock.h>
#include <Hardware/HardwareButtons.h>
#include <Services/RVSEventFocusManager.h>
#include <Services/RVSHIDEventRouterManager.h>
#include <Services/RVSHIDServices.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
struct Routing : ::testing::Test {
    core::VirtualTime time;
    std::shared_ptr<hw::HardwareButtons> buttons = hw::HardwareButtons::create({hw::kButtonCrown, hw::kButtonSide});
    std::shared_ptr<RVSHIDEventRouterManager> manager;
    std::vector<std::string> received;

    void SetUp() override
    {
        // The buttons must be shared before the manager is made, because its constructor adds its
        // listener to whatever buttons are shared then.
        hw::HardwareButtons::setShared(buttons);
        RVSHIDEventRouterManager::resetSharedInstance();
        RVSEventFocusManager::resetSharedInstance();
        manager = RVSHIDEventRouterManager::sharedInstance();
        manager->setEventHandler([this](const std::shared_ptr<const hw::HIDEvent>& e) {
            // Records usage and down state in decimal, such as "149/1" for usage 0x95 going down.
            received.push_back(std::to_string(e->integerValue(hw::kHIDKeyboardUsageField)) + "/" +
                               std::to_string(e->integerValue(hw::kHIDKeyboardDownField)));
        });
    }
    void TearDown() override
    {
        // The fixture's own reference goes first; otherwise the reset would leave the old manager
        // alive, still listening to the buttons.
        manager.reset();
        RVSHIDEventRouterManager::resetSharedInstance();
        RVSEventFocusManager::resetSharedInstance();
        hw::HardwareButtons::setShared(nullptr);
    }
    void press(uint32_t button)
    {
        buttons->press(button, hw::kButtonEventDown);
        buttons->press(button, hw::kButtonEventUp);
        time.advance(0.01);   // delivery is on the main queue
    }
};
}

TEST_F(Routing, KeysOfSystemAppRoutersReachTheProcessWhateverIsInFront)
{
    // The server's own routers send the lock and menu keys to the shell: nothing reaches this process.
    ASSERT_EQ(manager->eventRouters().size(), 1u);
    EXPECT_EQ(manager->eventRouters()[0]->destination(), RVSHIDEventRouterDestinationShell);
    press(hw::kButtonSide);
    EXPECT_TRUE(received.empty());

    // A router for this process with the lock key only; the set ignores a descriptor given twice.
    auto router = RVSHIDEventRouter::routerWithDestination(RVSHIDEventRouterDestinationSystemApplication);
    router->addHIDEventDescriptors({RVSHIDEventKeyboardDescriptor::descriptorWithPage(0x0C, 0x95),
                                    RVSHIDEventKeyboardDescriptor::descriptorWithPage(0x0C, 0x95)});
    EXPECT_EQ(router->hidEventDescriptors().size(), 1u);
    std::vector<std::string> registered;
    // The registrar has to be in place before the routers are set, since setRegistrar does not
    // report keys that are already registered.
    manager->setRegistrar([&](const auto& keys) {
        for (const auto& k : keys)
            registered.push_back(k->key());
    });
    manager->setEventRouters({router});
    EXPECT_EQ(registered, (std::vector<std::string>{"keyboard 0x0c/0x95"}));
    press(hw::kButtonSide);
    press(hw::kButtonCrown);   // the menu key is routed nowhere now
    // One press gives two events, down and then up, and 0x95 is 149 in decimal.
    EXPECT_EQ(received, (std::vector<std::string>{"149/1", "149/0"}));
}

TEST_F(Routing, FrontApplicationRoutersNeedTheProcessInFront)
{
    auto router = RVSHIDEventRouter::routerWithDestination(RVSHIDEventRouterDestinationFrontApplication);
    router->addHIDEventDescriptors({RVSHIDEventKeyboardDescriptor::descriptorWithPage(0x0C, 0x40)});
    manager->setEventRouters({router});
    // Keys of a front-application router are not claimed for the process, so none are registered.
    EXPECT_TRUE(manager->registeredKeyboardDescriptors().empty());
    press(hw::kButtonCrown);
    EXPECT_TRUE(received.empty());
    // Routing compares only the pid, so naming this test's own process is what lets the next press
    // through.
    RVSEventFocusManager::sharedInstance()->setForegroundApplicationOnMainDisplay("com.tamber.Transito", getpid());
    press(hw::kButtonCrown);
    // Holds the second press alone, with 0x40 as 64: the earlier press was dropped, not kept until
    // the process came to the front.
    EXPECT_EQ(received, (std::vector<std::string>{"64/1", "64/0"}));
    EXPECT_FALSE(manager->deliver(nullptr));
    // A key event of another kind never matches a keyboard descriptor.
    EXPECT_FALSE(manager->deliver(hw::HIDEvent::create(hw::kHIDEventTypeScroll, {12, 64, 1})));
}

TEST(RVSHIDServices, OrientationUnlocksAndTakesKnownValuesOnly)
{
    // The orientation state belongs to the process and not to a fixture, so the test resets it at
    // both ends.
    RVSHIDServicesResetForTesting();
    EXPECT_TRUE(RVSHIDServicesIsOrientationLocked());
    RVSHIDServicesUnlockOrientation();
    RVSHIDServicesSetDeviceInterfaceOrientation(2);
    // The value 9 is ignored and does not clear the orientation, so the 2 set before it is still
    // read below.
    RVSHIDServicesSetDeviceInterfaceOrientation(9);
    EXPECT_FALSE(RVSHIDServicesIsOrientationLocked());
    EXPECT_EQ(RVSHIDServicesDeviceInterfaceOrientation(), 2);
    RVSHIDServicesResetForTesting();
}

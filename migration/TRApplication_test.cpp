/*
 * Follows the lock button from a raw key event to the reset sheet, under the fixture's virtual
 * clock. The first test feeds key events straight to the app and looks at its timer. The next two
 * launch the whole app: one drives the ten-second hold through the side button, the other calls
 * showUI directly and meets each reason for the sheet not to appear. The last checks what
 * launching sets up. Time moves only through time.advance, so the margins around each deadline are
 * exact.
 */
#include <Hardware/HardwareButtons.h>
#include <migration/testing/TransitoFixture.h>

namespace {
// An app that records the lock and menu actions instead of running them.
class RecordingApp : public TRApplication {
public:
    std::vector<std::string> actions;
    void handle(uint32_t page, uint32_t usage, bool down, bool* handled)
    {
        *handled = _handleKeyboardHIDEvent(hw::HardwareButtons::keyboardEvent({page, usage}, down));
    }
};
}

TEST_F(TransitoFixture, KeysMapToLockAndMenuActions)
{
    struct Case {
        uint32_t page, usage;
        bool down;
        bool handled;
        bool timerRuns;   // after the event, starting from no timer
    };
    // Two page/usage pairs act as the lock key (0x0C/0x95 and 0x01/0x83) and leave a timer running
    // on a down. 0x0C/0x40 is handled but starts none. 0x01/0x95 joins a lock usage to the other
    // lock key's page and must be refused, so page and usage have to match as a pair.
    const Case cases[] = {
        {0x0C, 0x95, true, true, true},   {0x0C, 0x95, false, true, false}, {0x01, 0x83, true, true, true},
        {0x01, 0x83, false, true, false}, {0x0C, 0x40, true, true, false},  {0x0C, 0x40, false, true, false},
        {0x0C, 0xE9, true, false, false}, {0x01, 0x95, true, false, false}, {0x07, 0x04, false, false, false},
    };
    for (const auto& c : cases) {
        // A fresh app for each row, so a timer started by a down row cannot leak into the next.
        // The up rows therefore show only that an up starts no timer; cancelling a running one is
        // left to the hold test.
        auto recording = std::make_shared<RecordingApp>();
        bool handled = false;
        recording->handle(c.page, c.usage, c.down, &handled);
        EXPECT_EQ(handled, c.handled) << std::hex << c.page << "/" << c.usage << " down " << c.down;
        EXPECT_EQ(recording->lockButtonTimer() != nullptr, c.timerRuns) << std::hex << c.page << "/" << c.usage;
    }
    // Not a keyboard event: not handled. A physical button event without a HID event passes on.
    auto plain = std::make_shared<TRApplication>();
    // The scroll event carries the numbers of a lock key down (12 is 0x0C), so it is refused for
    // its type alone.
    EXPECT_FALSE(plain->_handleKeyboardHIDEvent(hw::HIDEvent::create(hw::kHIDEventTypeScroll, {12, 0x95, 1})));
    EXPECT_TRUE(plain->_handlePhysicalButtonEvent(VSPhysicalButtonEvent(hw::kButtonSide, hw::kButtonEventPress)));
    // The answer is the reverse of the keyboard handler's: false means the press was consumed. The
    // menu key 0x0C/0x40 stops here, while the neighbouring usage 0x41 is passed on.
    EXPECT_FALSE(plain->_handlePhysicalButtonEvent(
        VSPhysicalButtonEvent(hw::kButtonSide, hw::kButtonEventDown, hw::HardwareButtons::keyboardEvent({0x0C, 0x40}, true))));
    EXPECT_TRUE(plain->_handlePhysicalButtonEvent(
        VSPhysicalButtonEvent(hw::kButtonSide, hw::kButtonEventDown, hw::HardwareButtons::keyboardEvent({0x0C, 0x41}, true))));
    EXPECT_TRUE(plain->_isLobbor());
    EXPECT_FALSE(plain->shouldCheckInWithDunmor());
    EXPECT_FALSE(plain->registerAsSystemApp());
}

TEST_F(TransitoFixture, LockButtonMustBeHeldTenSecondsAndFiresOnce)
{
    launch();
    int shown = 0;
    // Counts the reported states in which the progress is hidden. Hiding it is the first effect of
    // a completed long press, ahead of the sheet.
    migration->setStateHandler([&](const MVMigrationState& s) { shown += s.visible ? 0 : 1; });

    hold(9.9);   // let go just before the ten seconds
    // Carries the clock to about 10.9 s after the down, so a timer that survived the release would
    // have fired by now.
    time.advance(1);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(app->lockButtonTimer(), nullptr);

    side(true);
    time.advance(6);
    side(true);   // a second down starts the ten seconds again
    // 15.5 s after the first down but only 9.5 s after the second: without the restart the timer
    // would have fired at 10 s. The next 0.6 s bring the second hold to 10.1 s.
    time.advance(9.5);
    EXPECT_EQ(shown, 0);
    time.advance(0.6);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(app->lockButtonTimer(), nullptr);
    time.advance(30);   // still held: it fires once
    EXPECT_EQ(shown, 1);
    // One request, and false asks for hiding: the three further periods of holding added nothing.
    EXPECT_EQ(migration->requests(), (std::vector<bool>{false}));
    side(false);
}

TEST_F(TransitoFixture, ShowNeedsADeviceNothingPresentedAndTheProgressHidden)
{
    struct Case {
        const char* name;
        bool device;
        bool presenting;
        bool hideSucceeds;
        size_t requests;
        bool sheet;
    };
    // The rows fail the conditions one after another. The first two stop before the progress is
    // touched, hence no request; the third asks once, is refused and goes no further.
    const Case cases[] = {
        {"no paired device", false, false, true, 0, false},
        {"already presenting", true, true, true, 0, false},
        {"progress not hidden", true, false, false, 1, false},
        {"progress hidden", true, false, true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry = KRPairedDeviceRegistry::create(c.device ? std::make_shared<KRDevice>("Phone", "P") : nullptr);
        registry->setQueue(core::DispatchQueue::main());
        KRPairedDeviceRegistry::setShared(registry);
        migration = MVMigrationClient::createLocal({}, c.hideSucceeds);
        MVMigrationClient::setShared(migration);
        // The shared services still hold the previous row's windows and routers, so they are reset
        // before this row launches its own app.
        resetServices();
        launch();
        if (c.presenting)
            delegate->rootViewController()->presentViewController(std::make_shared<ui::ViewController>(), false);
        delegate->showUI();
        // 0.05 s and then 0.06 s straddle the 0.1 s delay: nothing at 0.05, the sheet at 0.11.
        time.advance(0.05);
        EXPECT_EQ(sheetOnScreen(), nullptr) << "not before 0.1 s";
        time.advance(0.06);
        EXPECT_EQ(migration->requests().size(), c.requests);
        EXPECT_EQ(sheetOnScreen() != nullptr, c.sheet);
        if (c.sheet) {
            EXPECT_EQ(delegate->window()->windowLevel(), 4999.0);
            // A key missing from the string table would read as "RESET_TITLE" here, so this also
            // proves that the table was found.
            EXPECT_EQ(sheetOnScreen()->title(), "Reset Watch?");
            ASSERT_EQ(sheetOnScreen()->actions().size(), 2u);
            EXPECT_EQ(sheetOnScreen()->actions()[0]->title(), "Reset");
            EXPECT_EQ(sheetOnScreen()->actions()[0]->style(), 1);
            EXPECT_EQ(sheetOnScreen()->actions()[1]->title(), "Cancel");
        } else {
            EXPECT_EQ(delegate->window()->windowLevel(), ui::Window::kLevelAlert);
        }
        // TearDown stops only the app that is current at the end of the test, so each row stops
        // its own.
        app->stopSystemApp();
        app.reset();
    }
}

TEST_F(TransitoFixture, LaunchCoversTheScreenAndTakesTheKeys)
{
    launch();
    auto window = delegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isSecure());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(window->windowLevel(), ui::Window::kLevelAlert);
    EXPECT_EQ(window->rootViewController(), delegate->rootViewController());
    EXPECT_TRUE(delegate->rootViewController()->prefersStatusBarHidden());
    auto routers = RVSHIDEventRouterManager::sharedInstance()->eventRouters();
    ASSERT_EQ(routers.size(), 1u);
    EXPECT_EQ(routers[0]->destination(), 1);
    std::vector<std::string> keys;
    for (const auto& d : routers[0]->hidEventDescriptors())
        keys.push_back(d->key());
    // The comparison includes the order. These are the same three keys that the first test expects
    // to be handled.
    EXPECT_EQ(keys, (std::vector<std::string>{"keyboard 0x0c/0x95", "keyboard 0x0c/0x40", "keyboard 0x01/0x83"}));
    EXPECT_EQ(QBAHIDEventController::sharedController()->savedEventRouters().size(), 1u);
    EXPECT_FALSE(RVSEventFocusManager::sharedInstance()->systemAppControlsFocusOnMainDisplay());
    EXPECT_FALSE(RVSEventFocusManager::sharedInstance()->foregroundApplicationOnMainDisplay());

    QBAHIDEventController::sharedController()->stopReceivingEvents();
    // Asks the manager again, since `routers` is a copy of the list taken before the controller
    // stopped.
    EXPECT_EQ(RVSHIDEventRouterManager::sharedInstance()->eventRouters()[0]->destination(), 2);
}

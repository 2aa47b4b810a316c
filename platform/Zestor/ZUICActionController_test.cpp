/*
 * Checks that the gesture setting belongs to one window, is a plain switch and not a count, and
 * does not pass on to a later window. The null window is covered too: changing it does nothing and
 * it reads as on.
 */
#include <UI/Window.h>
#include <Zestor/ZUICActionController.h>
#include <gtest/gtest.h>

TEST(ZUICActionController, TheForcePressGestureIsSwitchedPerWindow)
{
    auto first = ui::Window::createOnMainScreen();
    auto second = ui::Window::createOnMainScreen();
    EXPECT_TRUE(ZUICActionController::isActionControllerTarnGestureEnabled(first));
    ZUICActionController::_setActionControllerTarnGestureEnabled(false, first);
    EXPECT_FALSE(ZUICActionController::isActionControllerTarnGestureEnabled(first));
    EXPECT_TRUE(ZUICActionController::isActionControllerTarnGestureEnabled(second)) << "the other window keeps it";
    // The second "off" in a row for this window; the single "on" that follows must undo both.
    ZUICActionController::_setActionControllerTarnGestureEnabled(false, first);
    ZUICActionController::_setActionControllerTarnGestureEnabled(true, first);
    EXPECT_TRUE(ZUICActionController::isActionControllerTarnGestureEnabled(first)) << "on again, not counted";

    // A window made after another has gone does not inherit its setting.
    ZUICActionController::_setActionControllerTarnGestureEnabled(false, second);
    // Lets go of the test's pointer while the setting is still off, so the next window is made
    // after one that was switched off.
    second.reset();
    auto third = ui::Window::createOnMainScreen();
    EXPECT_TRUE(ZUICActionController::isActionControllerTarnGestureEnabled(third));
    ZUICActionController::_setActionControllerTarnGestureEnabled(false, nullptr);
    EXPECT_TRUE(ZUICActionController::isActionControllerTarnGestureEnabled(nullptr));
}

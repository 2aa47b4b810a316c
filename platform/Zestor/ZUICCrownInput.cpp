/*
 * Translates the integer direction into the scroll view's crown axis, starting crown scrolling for
 * 1 and 2 only; turning it off or passing an unknown value starts nothing.
 */
#include <Zestor/ZUICCrownInput.h>
#include <Zestor/ZUICCrownScrolling.h>

void zuic_setCrownInputScrollDirection(ui::ScrollView& scrollView, int direction)
{
    // The crown reaches a scroll view through this process's crown scrolling.
    if (direction == 1 || direction == 2)
        ZUICCrownScrolling::ensureInstalled();
    switch (direction) {
    case 1: scrollView.setCrownInputScrollDirection(ui::CrownScrollDirection::Horizontal); break;
    case 2: scrollView.setCrownInputScrollDirection(ui::CrownScrollDirection::Vertical); break;
    default: scrollView.setCrownInputScrollDirection(ui::CrownScrollDirection::None); break;
    }
}

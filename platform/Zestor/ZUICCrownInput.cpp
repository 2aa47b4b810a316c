#include <Zestor/ZUICCrownInput.h>

void zuic_setCrownInputScrollDirection(ui::ScrollView& scrollView, int direction)
{
    switch (direction) {
    case 1: scrollView.setCrownInputScrollDirection(ui::CrownScrollDirection::Horizontal); break;
    case 2: scrollView.setCrownInputScrollDirection(ui::CrownScrollDirection::Vertical); break;
    default: scrollView.setCrownInputScrollDirection(ui::CrownScrollDirection::None); break;
    }
}

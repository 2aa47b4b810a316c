/*
 * Holds two fixed sets of screen metrics and picks one by device variant: 0 gives the compact set,
 * any other value the regular one.
 */
#include <Zestor/ZUICDeviceVariant.h>
#include <Zestor/ZUICLayout.h>

const ZUICLayout& ZUICLayout::compact()
{
    // Values are matched to the fields by declaration order: 4 is sideMargin, 38 buttonHeight, 4
    // buttonSpacing.
    static const ZUICLayout layout{4, 38, 4, 9, 15, 14, 15, 24, 10};
    return layout;
}

const ZUICLayout& ZUICLayout::regular()
{
    static const ZUICLayout layout{5, 42, 5, 10, 16, 15, 16, 26, 12};
    return layout;
}

const ZUICLayout& ZUICLayout::current() { return zuic_deviceVariant() == 0 ? compact() : regular(); }

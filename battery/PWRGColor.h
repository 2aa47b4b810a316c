// battery/PWRGColor.h
#pragma once
#include <UI/Color.h>

// The battery glance's palette.
struct PWRGColor {
    static ui::Color pwrg_onColor();                // the system green
    static ui::Color pwrg_offColor();               // the off colour descriptor
    static ui::Color pwrg_labelTextColor();         // white
    static ui::Color pwrg_onButtonPlatterColor();   // the system green at alpha 0.2
    static ui::Color pwrg_offButtonTextColor();     // black
    static ui::Color pwrg_greyTextColor();          // the system grey
    static ui::Color pwrg_keylineColor();           // the on-button platter colour
};

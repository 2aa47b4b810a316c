/*
 * Supplies the glance's colours and stores none here: just the off colour goes through a shared
 * descriptor, which caches it. The keyline follows the on-button platter, so a change to that
 * alpha changes both.
 */
#include <battery/PWRGColor.h>
#include <battery/PWRGColorDescriptor.h>

ui::Color PWRGColor::pwrg_onColor() { return ui::Color::systemGreenColor(); }
ui::Color PWRGColor::pwrg_offColor() { return PWRGGetColor(PWRGOffColorDescriptor()); }
ui::Color PWRGColor::pwrg_labelTextColor() { return ui::Color::whiteColor(); }
ui::Color PWRGColor::pwrg_onButtonPlatterColor() { return ui::Color::systemGreenColor().withAlpha(0.2); }
ui::Color PWRGColor::pwrg_offButtonTextColor() { return ui::Color::blackColor(); }
ui::Color PWRGColor::pwrg_greyTextColor() { return ui::Color::systemGrayColor(); }
ui::Color PWRGColor::pwrg_keylineColor() { return pwrg_onButtonPlatterColor(); }

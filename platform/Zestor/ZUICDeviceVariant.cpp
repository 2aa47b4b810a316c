#include <Zestor/ZUICDeviceVariant.h>

#include <Hardware/DeviceIdentity.h>
#include <Hardware/Displays.h>
#include <UI/Screen.h>

int64_t zuic_deviceVariant() { return hw::DeviceIdentity::shared()->variant(); }

void zuic_configureMainScreen()
{
    if (auto geometry = hw::Displays::shared()->screen(); geometry && geometry->width > 0 && geometry->height > 0) {
        ui::Screen::setMainScreen(
            std::make_shared<ui::Screen>(ui::Size{geometry->width, geometry->height}, geometry->scale));
        return;
    }
    auto size = zuic_deviceVariant() == 0 ? ui::Screen::kCompactSize : ui::Screen::kRegularSize;
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(size, 2.0));
}

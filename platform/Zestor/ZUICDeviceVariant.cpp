/*
 * Forwards both calls to hw::DeviceIdentity and ui::Screen and keeps no state of its own.
 */
#include <Zestor/ZUICDeviceVariant.h>

#include <Hardware/DeviceIdentity.h>
#include <UI/Screen.h>

int64_t zuic_deviceVariant() { return hw::DeviceIdentity::shared()->variant(); }

void zuic_configureMainScreen()
{
    ui::Screen::configureMainScreenForDevice();
}

#include <battery/PWRGConnectedBatteryDevices.h>

PWRGConnectedBatteryDevices PWRGConnectedBatteryDevices::fromDevices(
    const std::vector<std::shared_ptr<CHBatteryDevice>>& devices)
{
    PWRGConnectedBatteryDevices found;
    for (const auto& device : devices) {
        if (!device || device->isInternal())
            continue;
        if (device->vendor() == 1 && device->productIdentifier() == kCHBatteryDeviceR227ProductIdentifier) {
            // A part that is not connected shows nothing: the case alone is the case's row, and parts that all
            // went away leave the row to another accessory.
            if (!device->isConnected())
                continue;
            uint64_t parts = device->parts();
            if (parts & CHBatteryDevicePartLeft)
                found.left = device;
            if (parts & CHBatteryDevicePartRight)
                found.right = device;
            if (parts & CHBatteryDevicePartCase)
                found.casePart = device;
        } else if (device->isConnected()) {
            found.other = device;
        }
    }
    if (found.earbudsConnected())
        found.other.reset();
    return found;
}

std::vector<std::shared_ptr<CHBatteryDevice>> PWRGConnectedBatteryDevices::rowDevices() const
{
    if (left && right)
        return {left, right};
    for (const auto* slot : {&casePart, &left, &right, &other})
        if (*slot)
            return {*slot};
    return {};
}

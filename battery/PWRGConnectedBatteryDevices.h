// battery/PWRGConnectedBatteryDevices.h
#pragma once
#include <Services/CHBatteryDevice.h>
#include <memory>
#include <vector>

// What the battery glance keeps of the connected batteries: the maker's connected earbud parts (left, right,
// case; any two may be one record; a later record takes a slot over) while there is one, otherwise the last
// other connected battery accessory. The watch's own battery is never kept.
struct PWRGConnectedBatteryDevices {
    std::shared_ptr<CHBatteryDevice> left;
    std::shared_ptr<CHBatteryDevice> right;
    std::shared_ptr<CHBatteryDevice> casePart;
    std::shared_ptr<CHBatteryDevice> other;

    // The state a device list leads to.
    static PWRGConnectedBatteryDevices fromDevices(const std::vector<std::shared_ptr<CHBatteryDevice>>& devices);

    bool earbudsConnected() const { return left || right || casePart; }
    bool anyConnected() const { return earbudsConnected() || other; }
    // The same record objects in every slot (not equal ones).
    bool sameObjects(const PWRGConnectedBatteryDevices& o) const
    {
        return left == o.left && right == o.right && casePart == o.casePart && other == o.other;
    }
    // The accessory row's devices: [left, right] for both earbuds, else the first set of case, left, right,
    // other (empty when none is).
    std::vector<std::shared_ptr<CHBatteryDevice>> rowDevices() const;
};

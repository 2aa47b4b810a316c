// platform/Zestor/ZUICViewController.h
#pragma once
#include <UI/ViewController.h>
#include <Zestor/ZUICHardwareButtonHandling.h>

// The framework's view controller: a toolkit controller that can take hardware-button events while it is in
// front (by default it takes none).
class ZUICViewController : public ui::ViewController, public ZUICHardwareButtonHandling {
public:
    bool handleButton(uint32_t button, uint32_t eventType) override
    {
        (void)button, (void)eventType;
        return false;
    }
};

// platform/Zestor/ZUICHardwareButtonHandling.h
#pragma once
#include <cstdint>

// A screen that takes hardware-button events while it is in front. The application offers each event to the
// front screen first and then to the screens behind it, down to the window's root; the first that answers
// YES takes it. Button and event numbers are the shell's (MRLSButtonListener).
class ZUICHardwareButtonHandling {
public:
    virtual ~ZUICHardwareButtonHandling() = default;
    virtual bool handleButton(uint32_t button, uint32_t eventType) = 0;
};

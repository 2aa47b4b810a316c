/*
 * Keeps the lock flag and the orientation in two separate process-wide atomics, so calls from
 * several threads need no mutex, though a reader may see one change before the other.
 */
#include <Services/RVSHIDServices.h>

#include <atomic>

namespace {
std::atomic<bool> s_locked{true};
std::atomic<int64_t> s_orientation{1};
}

void RVSHIDServicesUnlockOrientation() { s_locked = false; }

void RVSHIDServicesSetDeviceInterfaceOrientation(int64_t orientation)
{
    if (orientation >= 1 && orientation <= 4)   // other numbers name no orientation and are ignored
        s_orientation = orientation;
}

bool RVSHIDServicesIsOrientationLocked() { return s_locked; }
int64_t RVSHIDServicesDeviceInterfaceOrientation() { return s_orientation; }

void RVSHIDServicesResetForTesting()
{
    s_locked = true;
    s_orientation = 1;
}

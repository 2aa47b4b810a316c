// platform/Services/ProfileCheck.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Error.h>
#include <vector>

namespace services {

// Reads every section of a device profile with the substitute that owns it, as each would on first use, and
// gives the errors found (empty: every section is sound). For tools that check a profile before a run.
std::vector<core::ErrorPtr> checkDeviceProfile(const core::DeviceProfile& profile);

}

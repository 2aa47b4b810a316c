// Diagnostics/Shared/Components/DAPlatform.h
#pragma once
#include <Diagnostics/Shared/Components/DAPlatform_Orrin.h>
#include <memory>

class DAPlatform {
public:
    // The platform the suite runs on: the watch's.
    static std::shared_ptr<DAPlatform_Orrin> currentPlatform() { return DAPlatform_Orrin::sharedInstance(); }
};

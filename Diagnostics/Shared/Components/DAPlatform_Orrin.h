// Diagnostics/Shared/Components/DAPlatform_Orrin.h
#pragma once
#include <Diagnostics/Shared/Components/DAPlatform_Embedded.h>

// The watch's platform object: its alerts are shown on behalf of the app's alert service name.
class DAPlatform_Orrin : public DAPlatform_Embedded {
public:
    static std::shared_ptr<DAPlatform_Orrin> sharedInstance();

protected:
    void addPlatformOptions(core::MutableDictionary& options) override;
};

// platform/Hardware/SharedInstance.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Error.h>
#include <Core/Log.h>
#include <System/SharedSlot.h>
#include <memory>

namespace hw {

// The one instance of a substitute in this process: made from the device profile on first use, replaceable
// by tests. T provides `static std::shared_ptr<T> fromProfile(const core::DeviceProfile&, core::ErrorPtr*)`,
// which gives an empty substitute along with the error when its section is wrong.
template <typename T>
class SharedInstance : public sys::SharedSlot<T> {
public:
    SharedInstance() : sys::SharedSlot<T>(&loadFromProfile) {}

private:
    static std::shared_ptr<T> loadFromProfile()
    {
        core::ErrorPtr error;
        auto instance = T::fromProfile(*core::DeviceProfile::shared(), &error);
        if (error)
            core::Log(core::Log::kDefaultCategory, "com.tamber.orrin.device")
                .writeText(core::LogLevel::Error, "device profile: " + error->localizedDescription());
        return instance;
    }
};

}

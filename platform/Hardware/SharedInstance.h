// platform/Hardware/SharedInstance.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Error.h>
#include <Core/Log.h>
#include <memory>
#include <mutex>

namespace hw {

// The one instance of a substitute in this process: made from the device profile on first use, replaceable
// by tests. T provides `static std::shared_ptr<T> fromProfile(const core::DeviceProfile&, core::ErrorPtr*)`,
// which gives an empty substitute along with the error when its section is wrong.
template <typename T>
class SharedInstance {
public:
    std::shared_ptr<T> get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance) {
            core::ErrorPtr error;
            m_instance = T::fromProfile(*core::DeviceProfile::shared(), &error);
            if (error)
                core::Log(core::Log::kDefaultCategory, "com.tamber.orrin.device")
                    .writeText(core::LogLevel::Error, "device profile: " + error->localizedDescription());
        }
        return m_instance;
    }

    void set(std::shared_ptr<T> instance)
    {
        std::lock_guard lock(m_mutex);
        m_instance = std::move(instance);
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<T> m_instance;
};

}

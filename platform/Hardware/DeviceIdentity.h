// platform/Hardware/DeviceIdentity.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Hardware/ProfileSubstitute.h>
#include <cstdint>
#include <memory>
#include <string>

namespace hw {

// What kind of watch this is: the device variant (0 compact, 1 regular) that layouts choose by, and the
// model name shown in descriptions, and whether it is a shop's store demonstration watch. An empty watch is
// regular and not a demo. Loaded from the profile's "device" section.
class DeviceIdentity : public ProfileSubstitute {
public:
    static std::shared_ptr<DeviceIdentity> shared();
    static void setShared(std::shared_ptr<DeviceIdentity> identity);   // test seam; empty = load again
    static std::shared_ptr<DeviceIdentity> create(int64_t variant = 1, std::string model = {}, bool storeDemo = false);
    static std::shared_ptr<DeviceIdentity> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    int64_t variant() const { return m_variant; }
    const std::string& model() const { return m_model; }
    bool isStoreDemo() const { return m_storeDemo; }
    DeviceIdentity(int64_t variant, std::string model, bool storeDemo = false)
        : m_variant(variant), m_model(std::move(model)), m_storeDemo(storeDemo)
    {
    }

private:
    int64_t m_variant;
    std::string m_model;
    bool m_storeDemo = false;
};

}

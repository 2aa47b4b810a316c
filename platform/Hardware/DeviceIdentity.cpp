/*
 * Keeps the process-wide DeviceIdentity in a function-local static and builds identities from the
 * "device" section of a profile, where each of the three keys may be missing.
 */
#include <Hardware/DeviceIdentity.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>

namespace hw {

namespace {
SharedInstance<DeviceIdentity>& instance()
{
    static SharedInstance<DeviceIdentity> shared;
    return shared;
}
}

std::shared_ptr<DeviceIdentity> DeviceIdentity::shared()
{
    return instance().get();
}

void DeviceIdentity::setShared(std::shared_ptr<DeviceIdentity> identity)
{
    instance().set(std::move(identity));
}

std::shared_ptr<DeviceIdentity> DeviceIdentity::create(int64_t variant, std::string model, bool storeDemo)
{
    return std::make_shared<DeviceIdentity>(variant, std::move(model), storeDemo);
}

std::shared_ptr<DeviceIdentity> DeviceIdentity::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "device", error, make, [&](auto& identity, const ProfileNode& section) {
        section.allowOnly({"variant", "model", "storeDemo"});
        // Anything but 0 or 1 is refused; a missing key gives 1, the same default as create().
        int64_t variant = section.has("variant") ? section.member("variant").integer(0, 1) : 1;
        std::string model = section.has("model") ? section.member("model").string() : std::string();
        bool storeDemo = section.has("storeDemo") && section.member("storeDemo").boolean();
        // An identity has no setters, so the default one is replaced as a whole once every key has
        // been read.
        identity = create(variant, std::move(model), storeDemo);
    });
}

}

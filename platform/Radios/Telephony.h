// platform/Radios/Telephony.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Hardware/ProfileSubstitute.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace radios {

// Telephony information of the watch: the subscriber's cellular provider and its carrier name (absent on a
// watch without a cellular plan). Loaded from the profile's "telephony" section on first use.
class Telephony : public hw::ProfileSubstitute {
public:
    static std::shared_ptr<Telephony> shared();
    static void setShared(std::shared_ptr<Telephony> telephony);   // test seam; empty = load again
    static std::shared_ptr<Telephony> create(std::optional<std::string> carrierName = std::nullopt);
    static std::shared_ptr<Telephony> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    std::optional<std::string> subscriberCarrierName() const;
    void setSubscriberCarrierName(std::optional<std::string> name);
private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_carrierName;
};

}

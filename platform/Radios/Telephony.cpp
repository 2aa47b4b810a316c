/*
 * Holds the carrier name of the simulated watch and loads it from the "telephony" section of a
 * device profile. Users share one instance that tests can replace, and the name is read and
 * written under the object's mutex.
 */
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Radios/Telephony.h>

namespace radios {

namespace {
hw::SharedInstance<Telephony>& instance()
{
    static hw::SharedInstance<Telephony> shared;
    return shared;
}
}

std::shared_ptr<Telephony> Telephony::shared()
{
    return instance().get();
}

void Telephony::setShared(std::shared_ptr<Telephony> telephony)
{
    instance().set(std::move(telephony));
}

std::shared_ptr<Telephony> Telephony::create(std::optional<std::string> carrierName)
{
    auto t = std::make_shared<Telephony>();
    // No lock is needed, since no other thread can have the new object yet.
    t->m_carrierName = std::move(carrierName);
    return t;
}

std::shared_ptr<Telephony> Telephony::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "telephony", error, make, [&](auto& telephony, const hw::ProfileNode& section) {
        section.allowOnly({"carrierName"});
        // Null is tested before string(), which would report it as the wrong type. A null clears
        // the name; a missing key leaves it as it was.
        if (auto name = section.optionalMember("carrierName"))
            telephony->setSubscriberCarrierName(name->value().isNull() ? std::nullopt
                                                                       : std::optional<std::string>(name->string()));
    });
}

std::optional<std::string> Telephony::subscriberCarrierName() const
{
    std::lock_guard lock(m_mutex);
    return m_carrierName;
}

void Telephony::setSubscriberCarrierName(std::optional<std::string> name)
{
    std::lock_guard lock(m_mutex);
    m_carrierName = std::move(name);
}

}

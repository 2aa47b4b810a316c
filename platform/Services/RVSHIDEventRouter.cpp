/*
 * Builds routers and decides whether an event is one of theirs. A router only holds its
 * destination as a number and tests events against its descriptors; acting on the destination is
 * left to its user.
 */
#include <Services/RVSHIDEventRouter.h>

#include <Core/Format.h>
#include <Hardware/HardwareButtons.h>
#include <algorithm>

std::shared_ptr<RVSHIDEventRouter> RVSHIDEventRouter::routerWithDestination(int64_t destination)
{
    return std::make_shared<RVSHIDEventRouter>(destination);
}

std::vector<std::shared_ptr<RVSHIDEventRouter>> RVSHIDEventRouter::defaultEventRouters()
{
    auto shell = routerWithDestination(RVSHIDEventRouterDestinationShell);
    shell->addHIDEventDescriptors({
        RVSHIDEventKeyboardDescriptor::descriptorWithPage(hw::kSideButtonKeyboardUsage.page, hw::kSideButtonKeyboardUsage.usage),
        RVSHIDEventKeyboardDescriptor::descriptorWithPage(hw::kCrownKeyboardUsage.page, hw::kCrownKeyboardUsage.usage),
    });
    return {shell};
}

void RVSHIDEventRouter::addHIDEventDescriptors(const std::vector<std::shared_ptr<RVSHIDEventDescriptor>>& descriptors)
{
    for (const auto& d : descriptors) {
        if (!d)
            continue;
        // Equality goes by key text, not by pointer. The search covers descriptors added earlier
        // in this same loop, so a key repeated within one call is also kept once.
        bool known = std::any_of(m_descriptors.begin(), m_descriptors.end(),
                                 [&](const auto& have) { return have->key() == d->key(); });
        if (!known)
            m_descriptors.push_back(d);
    }
}

bool RVSHIDEventRouter::matches(const hw::HIDEvent& event) const
{
    // One matching descriptor is enough, and a router without descriptors matches nothing.
    return std::any_of(m_descriptors.begin(), m_descriptors.end(), [&](const auto& d) { return d->matches(event); });
}

std::string RVSHIDEventRouter::description() const
{
    std::string keys;
    for (const auto& d : m_descriptors)
        keys += (keys.empty() ? "" : ", ") + d->key();
    return core::format("<RVSHIDEventRouter destination=%lld; %@>", static_cast<long long>(m_destination), keys);
}

/*
 * Keeps a process-wide register of the assertions in force and answers from it whether a bundle is
 * kept from suspension or throttling. create builds and registers an assertion; release,
 * invalidate or destruction takes it out. The register holds raw pointers, so an object must leave
 * it before its memory goes, and its one mutex also guards the m_registered flag of the
 * assertions.
 */
#include <Services/DunmorProcessAssertion.h>

#include <Core/Format.h>
#include <algorithm>
#include <mutex>

namespace services {

namespace {
struct Registry {
    std::mutex mutex;
    std::vector<DunmorProcessAssertion*> held;   // valid assertions, oldest first
};
Registry& registry()
{
    static Registry r;
    return r;
}
}

std::shared_ptr<DunmorProcessAssertion> DunmorProcessAssertion::create(std::string bundleIdentifier, uint32_t flags,
                                                                       uint32_t reason, std::string name,
                                                                       InvalidationHandler handler)
{
    auto assertion = std::make_shared<DunmorProcessAssertion>(std::move(bundleIdentifier), flags, reason,
                                                              std::move(name), std::move(handler));
    assertion->acquire();
    return assertion;
}

DunmorProcessAssertion::DunmorProcessAssertion(std::string bundleIdentifier, uint32_t flags, uint32_t reason,
                                               std::string name, InvalidationHandler handler)
    : m_bundleIdentifier(std::move(bundleIdentifier)), m_flags(flags), m_reason(reason), m_name(std::move(name)),
      m_handler(std::move(handler))
{
}

DunmorProcessAssertion::~DunmorProcessAssertion() { release(); }

void DunmorProcessAssertion::acquire()
{
    // create still returns such an object, but isValid reads false and the queries do not count
    // it.
    if (m_bundleIdentifier.empty() || m_name.empty())
        return;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.held.push_back(this);
    m_registered = true;
}

bool DunmorProcessAssertion::release()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Only the call that takes the assertion out returns true; repeating it, as the destructor
    // does after invalidate, changes nothing.
    if (!m_registered)
        return false;
    m_registered = false;
    std::erase(r.held, this);
    return true;
}

bool DunmorProcessAssertion::isValid() const
{
    std::lock_guard lock(registry().mutex);
    return m_registered;
}

void DunmorProcessAssertion::invalidate() { release(); }

std::string DunmorProcessAssertion::description() const
{
    // isValid locks the registry mutex, so description must not be called with that mutex held.
    return core::format("<RVSProcessAssertion %@ flags=0x%x reason=%u name=%@ valid=%@>", m_bundleIdentifier,
                        m_flags, m_reason, m_name, isValid() ? "YES" : "NO");
}

std::vector<DunmorProcessAssertion::Held> DunmorProcessAssertion::heldAssertions()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Copies of the fields, so the result stays usable after the assertions are gone.
    std::vector<Held> out;
    for (auto* a : r.held)
        out.push_back({a->m_bundleIdentifier, a->m_flags, a->m_reason, a->m_name});
    return out;
}

static bool anyHolds(const std::string& bundleIdentifier, uint32_t flag)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return std::any_of(r.held.begin(), r.held.end(), [&](const DunmorProcessAssertion* a) {
        // One shared bit is enough: flags 0x5 match a query for 0x4, as 5 & 4 is 4.
        return a->bundleIdentifier() == bundleIdentifier && (a->flags() & flag);
    });
}

bool DunmorProcessAssertion::isPreventingSuspension(const std::string& bundleIdentifier)
{
    return anyHolds(bundleIdentifier, kFlagPreventSuspend);
}

bool DunmorProcessAssertion::isPreventingThrottling(const std::string& bundleIdentifier)
{
    return anyHolds(bundleIdentifier, kFlagPreventThrottleDownCPU);
}

void DunmorProcessAssertion::revokeAllForTesting()
{
    // Collect the handlers under the lock, run them outside it: a handler may take a new assertion.
    std::vector<std::shared_ptr<DunmorProcessAssertion>> revoked;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        for (auto* a : r.held) {
            a->m_registered = false;
            // lock gives null when the last owner is gone and the destructor is waiting for this
            // mutex; that assertion's handler is not run. The others are kept alive in revoked,
            // which outlives the locked block, because a destructor run inside it would lock the
            // same mutex again.
            auto self = std::dynamic_pointer_cast<DunmorProcessAssertion>(a->weak_from_this().lock());
            if (self)
                revoked.push_back(std::move(self));
        }
        r.held.clear();
    }
    for (auto& a : revoked)
        if (a->m_handler)
            a->m_handler();
}

}

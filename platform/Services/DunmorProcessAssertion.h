// platform/Services/DunmorProcessAssertion.h
#pragma once
#include <Core/Object.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace services {

// A process assertion of the display and event server: while it is valid the server keeps the named process
// from what its flags name (suspension, processor throttling ...). The assertion ends when it is invalidated
// or destroyed. One that cannot be taken (no bundle identifier or name) is invalid from the start.
// The server may also revoke assertions (`revokeAllForTesting`); the invalidation handler then runs once,
// on the thread that revoked them.
class DunmorProcessAssertion : public core::Object {
public:
    using InvalidationHandler = std::function<void()>;

    // Flag bits: what the assertion holds off.
    static constexpr uint32_t kFlagPreventSuspend = 1u << 0;
    static constexpr uint32_t kFlagPreventThrottleDownCPU = 1u << 1;
    static constexpr uint32_t kFlagWantsForegroundResourcePriority = 1u << 3;
    static constexpr uint32_t kFlagPreventThrottleDownUI = 1u << 5;

    // initWithBundleIdentifier:flags:reason:name:withHandler:
    static std::shared_ptr<DunmorProcessAssertion> create(std::string bundleIdentifier, uint32_t flags, uint32_t reason,
                                                          std::string name, InvalidationHandler handler = {});
    DunmorProcessAssertion(std::string bundleIdentifier, uint32_t flags, uint32_t reason, std::string name,
                           InvalidationHandler handler);
    ~DunmorProcessAssertion() override;

    const std::string& bundleIdentifier() const { return m_bundleIdentifier; }
    uint32_t flags() const { return m_flags; }
    uint32_t reason() const { return m_reason; }
    const std::string& name() const { return m_name; }
    bool isValid() const;
    void invalidate();   // idempotent; the handler is not called for the holder's own invalidation

    std::string description() const override;

    // What the server holds now, oldest first (test seam and the simulated watch's status).
    struct Held {
        std::string bundleIdentifier;
        uint32_t flags;
        uint32_t reason;
        std::string name;
    };
    static std::vector<Held> heldAssertions();
    // Whether some valid assertion for the bundle holds off suspension / processor throttling.
    static bool isPreventingSuspension(const std::string& bundleIdentifier);
    static bool isPreventingThrottling(const std::string& bundleIdentifier);
    // The server revokes every assertion: each becomes invalid and its handler runs.
    static void revokeAllForTesting();

private:
    void acquire();
    bool release();   // true when it was held

    std::string m_bundleIdentifier;
    uint32_t m_flags;
    uint32_t m_reason;
    std::string m_name;
    InvalidationHandler m_handler;
    bool m_registered = false;   // guarded by the registry's lock
};

}

using RVSProcessAssertion = services::DunmorProcessAssertion;

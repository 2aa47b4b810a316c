// Diagnostics/Shared/Components/DAComponent.h
#pragma once
#include <Core/Object.h>
#include <Diagnostics/Shared/Components/DAPresenceCheckProtocol.h>
#include <memory>
#include <mutex>

// Base class of the component probes. A subclass overrides `type`, and decides presence either by overriding
// `isPresent` directly or by overriding `checkPresence` (the base `isPresent` then turns code 0 into YES).
// `profile` reads type, identifier and serial number through the virtual calls, so overrides take effect.
class DAComponent : public core::Object, public DAPresenceCheckProtocol {
public:
    DAComponent() = default;                                           // no identifier
    explicit DAComponent(std::optional<std::string> identifier);     // initWithIdentifier:

    std::optional<std::string> serialNumber() const override { return std::nullopt; }
    virtual bool isPresent();
    // Type, then identifier and serial number when present. Subclasses add their own keys; none means the
    // component has no profile.
    virtual std::optional<core::MutableDictionary> profile();
    bool isValidIdentifier(const std::optional<std::string>&) override { return true; }
    core::Value checkPresence() override { return core::Value(-901); }

    std::optional<std::string> type() const override;
    void setType(std::optional<std::string> type) override;
    std::optional<std::string> identifier() const override;
    void setIdentifier(std::optional<std::string> identifier) override;

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_type;
    std::optional<std::string> m_identifier;
};

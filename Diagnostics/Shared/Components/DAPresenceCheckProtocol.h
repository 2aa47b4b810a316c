// Diagnostics/Shared/Components/DAPresenceCheckProtocol.h
#pragma once
#include <Core/Value.h>
#include <optional>
#include <string>

// The contract of every hardware component probe of the profile.
class DAPresenceCheckProtocol {
public:
    virtual ~DAPresenceCheckProtocol() = default;
    virtual core::Value checkPresence() = 0;   // a number: the presence code
    virtual bool isValidIdentifier(const std::optional<std::string>& identifier) = 0;
    virtual std::optional<std::string> type() const = 0;
    virtual void setType(std::optional<std::string> type) = 0;
    virtual std::optional<std::string> identifier() const = 0;
    virtual void setIdentifier(std::optional<std::string> identifier) = 0;
    virtual std::optional<std::string> serialNumber() const = 0;
};

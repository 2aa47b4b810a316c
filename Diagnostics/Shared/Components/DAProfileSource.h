// Diagnostics/Shared/Components/DAProfileSource.h
#pragma once
#include <Core/Value.h>
#include <optional>
#include <string>

// What the device uses of the component manager: the profile answer and the system component's identity.
class DAProfileSource {
public:
    virtual ~DAProfileSource() = default;
    // Profile entries of the present components, narrowed by a filter from type to identifier (or the null
    // value); an empty filter keeps every component.
    virtual core::Array profileWithFilter(const core::Dictionary& filter) = 0;
    virtual std::optional<std::string> serialNumber() = 0;
    virtual std::optional<std::string> marketingName() = 0;
};

// sim/orrin/ProfileCommand.h
#pragma once
#include <Core/Value.h>
#include <sim/orrin/Command.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// `orrin profile`: the component profile the app would give the service host, as JSON.
class ProfileCommand : public Command {
public:
    std::string name() const override { return "profile"; }
    std::string summary() const override { return "print the watch's component profile as JSON"; }
    std::string synopsis() const override
    {
        return "orrin profile [--filter TYPE[=IDENTIFIER] ...] [--device PROFILE] [--root DIR]";
    }
    std::string description() const override;
    ArgumentParser parser() const override;
    int run(const ParsedArguments& arguments, CommandContext& context) override;

    // The watch's component types, each with the identifiers of its components in the manager's order (absent
    // for a component without one).
    using Catalogue = std::map<std::string, std::vector<std::optional<std::string>>>;
    static Catalogue components();

    // The host's filter form: type to identifier, or to the null value, which keeps only the type's component
    // without an identifier. Absent (with *error) for an empty type or identifier, a type the catalogue does
    // not know, or an identifier no component of that type has.
    static std::optional<core::Dictionary> buildFilter(const std::vector<std::string>& filters,
                                                       const Catalogue& catalogue, std::string* error);
};

}

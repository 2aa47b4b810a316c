// sim/orrin/ListCommand.h
#pragma once
#include <sim/orrin/Command.h>

namespace orrin {

// `orrin list`: the installed test extensions with their version, kind and what each checks.
class ListCommand : public Command {
public:
    std::string name() const override { return "list"; }
    std::string summary() const override { return "list the installed test extensions"; }
    std::string synopsis() const override { return "orrin list [--json]"; }
    std::string description() const override;
    ArgumentParser parser() const override;
    int run(const ParsedArguments& arguments, CommandContext& context) override;
};

}

// sim/orrin/TestCommand.h
#pragma once
#include <sim/orrin/Command.h>

namespace orrin {

// `orrin test ID`: runs one extension through the extension host on a seeded watch and prints its result.
class TestCommand : public Command {
public:
    std::string name() const override { return "test"; }
    std::string summary() const override { return "run one test extension and print its result"; }
    std::string synopsis() const override
    {
        return "orrin test ID [--param KEY=VALUE ...] [--json FILE] [--device PROFILE] [--root DIR] [--time-limit SECONDS]";
    }
    std::string description() const override;
    ArgumentParser parser() const override;
    int run(const ParsedArguments& arguments, CommandContext& context) override;
};

}

// sim/orrin/SessionCommand.h
#pragma once
#include <sim/orrin/Command.h>

namespace orrin {

// `orrin session`: a whole diagnostics session on a simulated watch.
class SessionCommand : public Command {
public:
    std::string name() const override { return "session"; }
    std::string summary() const override { return "run a whole diagnostics session on a simulated watch"; }
    std::string synopsis() const override
    {
        return "orrin session [--device PROFILE] [--scenario FILE] [--root DIR] [--out DIR]";
    }
    std::string description() const override;
    // Declares the options that run() asks for by name, so a renamed option has to change in both.
    ArgumentParser parser() const override;
    // Answers the exit code: a usage error or failure found here, otherwise what the runner
    // returned.
    int run(const ParsedArguments& arguments, CommandContext& context) override;
};

}

// sim/orrin/MigrateCommand.h
#pragma once
#include <sim/orrin/Command.h>

namespace orrin {

// `orrin migrate`: the migration screen on a simulated watch: the system server, the migration service and
// Transito, the wearer's script played, a picture of each screen state and migrate.json of what happened.
class MigrateCommand : public Command {
public:
    std::string name() const override { return "migrate"; }
    std::string summary() const override { return "run the migration screen and play a wearer script"; }
    std::string synopsis() const override
    {
        return "orrin migrate [--device PROFILE] [--wearer FILE] [--migration-seconds N] [--out DIR] [--root DIR]";
    }
    std::string description() const override;
    ArgumentParser parser() const override;
    int run(const ParsedArguments& arguments, CommandContext& context) override;
};

}

// sim/orrin/GlanceCommand.h
#pragma once
#include <sim/orrin/Command.h>

namespace orrin {

// `orrin glance quicksettings`: the shell with its bundles on a simulated watch, the glance shown and the
// wearer's script played; a picture of each screen state and glance.json of what happened.
class GlanceCommand : public Command {
public:
    std::string name() const override { return "glance"; }
    std::string summary() const override { return "show the quick-settings glance in the shell and play a wearer script"; }
    std::string synopsis() const override
    {
        return "orrin glance quicksettings [--device PROFILE] [--wearer FILE] [--out DIR] [--root DIR] [--time-limit SECONDS]";
    }
    std::string description() const override;
    ArgumentParser parser() const override;
    int run(const ParsedArguments& arguments, CommandContext& context) override;
};

}

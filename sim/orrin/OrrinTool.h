// sim/orrin/OrrinTool.h
#pragma once
#include <sim/orrin/Command.h>
#include <memory>
#include <string>
#include <vector>

namespace orrin {

// The `orrin` command line: picks the subcommand, parses its options and runs it.
//   orrin session | test | list | profile [options]      orrin --help      orrin help COMMAND
class OrrinTool {
public:
    OrrinTool();   // with the four subcommands
    explicit OrrinTool(std::vector<std::unique_ptr<Command>> commands);

    int run(const std::vector<std::string>& arguments, CommandContext& context);
    std::string help() const;

private:
    Command* find(const std::string& name) const;

    std::vector<std::unique_ptr<Command>> m_commands;
};

}

// orrin: runs the diagnostics suite on a simulated watch (see `orrin --help`).
#include <Core/Log.h>
#include <sim/orrin/OrrinTool.h>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    core::Log::setProcessName("orrin");
    std::vector<std::string> arguments(argv + 1, argv + argc);
    orrin::CommandContext context{orrin::ProjectPaths::fromEnvironment()};
    orrin::OrrinTool tool;
    return tool.run(arguments, context);
}

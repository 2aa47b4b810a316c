/*
 * Puts together the help text and the one-line error messages of the commands. Both message
 * helpers also return the exit code, so `run` can end with `return usageError(...)`.
 */
#include <sim/orrin/Command.h>

namespace orrin {

std::string Command::help() const
{
    return "usage: " + synopsis() + "\n\n" + description() + "\noptions:\n" + parser().optionsHelp();
}

int Command::usageError(CommandContext& context, const std::string& what) const
{
    std::fprintf(context.err, "orrin %s: %s (see orrin %s --help)\n", name().c_str(), what.c_str(), name().c_str());
    return kExitUsage;
}

int Command::failure(CommandContext& context, const std::string& what) const
{
    std::fprintf(context.err, "orrin %s: %s\n", name().c_str(), what.c_str());
    return kExitFailure;
}

}

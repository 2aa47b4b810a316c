/*
 * Turns a command line into one call of one subcommand. The first word either asks for help or
 * names a command; the rest goes through that command's own parser, and only options that parse
 * without asking for help reach its run, whose result is the exit code. The commands live in one
 * list, which the help text walks as well, so a command added there can be run and is listed.
 */
#include <sim/orrin/GlanceCommand.h>
#include <sim/orrin/OrrinTool.h>

#include <sim/orrin/ListCommand.h>
#include <sim/orrin/MigrateCommand.h>
#include <sim/orrin/ProfileCommand.h>
#include <sim/orrin/SessionCommand.h>
#include <sim/orrin/TestCommand.h>
#include <algorithm>

namespace orrin {

OrrinTool::OrrinTool()
{
    // The order here is the order of the help listing.
    m_commands.push_back(std::make_unique<SessionCommand>());
    m_commands.push_back(std::make_unique<TestCommand>());
    m_commands.push_back(std::make_unique<ListCommand>());
    m_commands.push_back(std::make_unique<ProfileCommand>());
    m_commands.push_back(std::make_unique<GlanceCommand>());
    m_commands.push_back(std::make_unique<MigrateCommand>());
}

// Takes over the given commands in place of the built-in ones; no entry may be null, since lookups
// and help call into the entries unchecked.
OrrinTool::OrrinTool(std::vector<std::unique_ptr<Command>> commands) : m_commands(std::move(commands)) {}

Command* OrrinTool::find(const std::string& name) const
{
    // Names must match exactly; of two commands with the same name the earlier one wins.
    for (const auto& c : m_commands)
        if (c->name() == name)
            return c.get();
    return nullptr;
}

std::string OrrinTool::help() const
{
    std::string text = "usage: orrin COMMAND [options]\n\n"
                       "Runs the diagnostics suite on a simulated watch.\n\ncommands:\n";
    // Summaries line up two spaces behind the longest name: with migrate (7) the longest, list (4)
    // gets 7 - 4 + 2 = 5 spaces.
    size_t width = 0;
    for (const auto& c : m_commands)
        width = std::max(width, c->name().size());
    for (const auto& c : m_commands)
        text += "  " + c->name() + std::string(width - c->name().size() + 2, ' ') + c->summary() + "\n";
    text += "\n'orrin COMMAND --help' tells more of each.\n";
    return text;
}

int OrrinTool::run(const std::vector<std::string>& arguments, CommandContext& context)
{
    if (arguments.empty()) {
        std::fprintf(context.err, "orrin: no command given (see orrin --help)\n");
        return kExitUsage;
    }
    const std::string& first = arguments[0];
    if (first == "--help" || first == "-h") {
        std::fputs(help().c_str(), context.out);
        return kExitSuccess;
    }
    if (first == "help") {
        if (arguments.size() == 1) {
            std::fputs(help().c_str(), context.out);
            return kExitSuccess;
        }
        Command* c = find(arguments[1]);
        if (!c || arguments.size() > 2) {
            std::fprintf(context.err, "orrin help: no command %s (see orrin --help)\n", arguments[1].c_str());
            return kExitUsage;
        }
        std::fputs(c->help().c_str(), context.out);
        return kExitSuccess;
    }
    Command* command = find(first);
    if (!command) {
        std::fprintf(context.err, "orrin: unknown command %s (see orrin --help)\n", first.c_str());
        return kExitUsage;
    }
    std::string error;
    // The command's own name is left out: orrin list --json hands over just --json.
    auto parsed = command->parser().parse({arguments.begin() + 1, arguments.end()}, &error);
    if (!parsed) {
        std::fprintf(context.err, "orrin %s: %s (see orrin %s --help)\n", first.c_str(), error.c_str(), first.c_str());
        return kExitUsage;
    }
    if (parsed->helpRequested) {
        std::fputs(command->help().c_str(), context.out);
        return kExitSuccess;
    }
    return command->run(*parsed, context);
}

}

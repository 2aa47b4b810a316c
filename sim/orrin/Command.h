// sim/orrin/Command.h
#pragma once
#include <sim/orrin/ArgumentParser.h>
#include <sim/orrin/ProjectPaths.h>
#include <cstdio>
#include <string>

namespace orrin {

// Exit codes of every command.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1,       // the command could not do its work; a message says why
    kExitUsage = 2,         // a bad command line; one line says what is wrong
    kExitInterrupted = 130, // stopped by SIGINT (143 for SIGTERM)
};

// What a command runs with.
struct CommandContext {
    ProjectPaths paths;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// One subcommand of `orrin`: its options, its help and its work. The tool parses the arguments with
// `parser()` and prints the help before `run` is ever called.
class Command {
public:
    virtual ~Command() = default;
    virtual std::string name() const = 0;
    virtual std::string summary() const = 0;        // one line for the tool's help
    virtual std::string synopsis() const = 0;       // "orrin test ID [--param KEY=VALUE ...] ..."
    virtual std::string description() const = 0;   // what it does, a few lines
    virtual ArgumentParser parser() const = 0;
    virtual int run(const ParsedArguments& arguments, CommandContext& context) = 0;

    std::string help() const;

protected:
    // Prints "orrin <name>: <what>" and answers kExitUsage.
    int usageError(CommandContext& context, const std::string& what) const;
    int failure(CommandContext& context, const std::string& what) const;
};

}

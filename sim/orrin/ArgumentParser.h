// sim/orrin/ArgumentParser.h
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// One option a command takes: "--name VALUE" (or "--name=VALUE") when it has a value, else a flag.
struct OptionSpec {
    std::string name;          // without the dashes
    std::string valueName;     // empty for a flag
    std::string help;
    bool repeatable = false;
};

// What a command line said: the option values by name (in order, for repeatable ones) and the positionals.
struct ParsedArguments {
    std::map<std::string, std::vector<std::string>> options;
    std::vector<std::string> positionals;
    bool helpRequested = false;

    bool has(const std::string& name) const { return options.count(name) > 0; }
    std::optional<std::string> value(const std::string& name) const;   // the last one given
    std::vector<std::string> values(const std::string& name) const;
};

// Parses the arguments of one command against its options. "--help" and "-h" anywhere ask for help; "--" ends
// the options. A failure gives one line naming what is wrong.
class ArgumentParser {
public:
    ArgumentParser(std::vector<OptionSpec> options, size_t minPositionals, size_t maxPositionals);

    std::optional<ParsedArguments> parse(const std::vector<std::string>& arguments, std::string* error) const;
    // The options block of a help text: one line per option with its help.
    std::string optionsHelp() const;

private:
    const OptionSpec* find(const std::string& name) const;

    std::vector<OptionSpec> m_options;
    size_t m_minPositionals;
    size_t m_maxPositionals;
};

}

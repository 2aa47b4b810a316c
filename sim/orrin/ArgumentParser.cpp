/*
 * Sorts a command's arguments into named option values and positionals in a single pass from left
 * to right, guided by a list of option specs. The first problem ends the pass with a one-line
 * reason. The number of positionals is checked only after the pass, and not at all when help was
 * asked for. The same specs also produce the aligned help block, so the accepted options and the
 * listed ones cannot drift apart.
 */
#include <sim/orrin/ArgumentParser.h>

#include <algorithm>

namespace orrin {

// A flag that was given yields an empty string here, not nothing, because parse() stores "" for
// it.
std::optional<std::string> ParsedArguments::value(const std::string& name) const
{
    auto it = options.find(name);
    if (it == options.end() || it->second.empty())
        return std::nullopt;
    return it->second.back();
}

std::vector<std::string> ParsedArguments::values(const std::string& name) const
{
    auto it = options.find(name);
    return it == options.end() ? std::vector<std::string>{} : it->second;
}

ArgumentParser::ArgumentParser(std::vector<OptionSpec> options, size_t minPositionals, size_t maxPositionals)
    : m_options(std::move(options)), m_minPositionals(minPositionals), m_maxPositionals(maxPositionals)
{
}

// The result points into m_options, so it must not outlive the parser.
const OptionSpec* ArgumentParser::find(const std::string& name) const
{
    for (const auto& o : m_options)
        if (o.name == name)
            return &o;
    return nullptr;
}

std::optional<ParsedArguments> ArgumentParser::parse(const std::vector<std::string>& arguments,
                                                     std::string* error) const
{
    auto fail = [error](std::string why) -> std::optional<ParsedArguments> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // A lone "-" and an empty string are too short to be options and count as positionals. A
        // negative number such as "-5" does not, and is refused as an unknown option unless it
        // follows "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positionals.push_back(arg);
            continue;
        }
        // Only the first "--" is dropped; a second one is caught by the check above and kept as a
        // positional.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help is only noted and the pass goes on, so an unknown option before or after it still
        // fails.
        if (arg == "--help" || arg == "-h") {
            parsed.helpRequested = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0)
            return fail("unknown option " + arg);
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Splits at the first "=", so "--param=a=1" gives the name "param" and the value "a=1".
        // The value is copied out before the name is cut short.
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionSpec* spec = find(name);
        if (!spec)
            return fail("unknown option --" + name);
        if (!spec->repeatable && parsed.has(name))
            return fail("--" + name + " given more than once");
        if (spec->valueName.empty()) {
            if (inlineValue)
                return fail("--" + name + " takes no value");
            // The empty entry is what makes has() true for a flag.
            parsed.options[name].push_back("");
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (i + 1 >= arguments.size())
                return fail("--" + name + " needs a value (" + spec->valueName + ")");
            // Takes the next argument whatever it looks like, so in "--device --help" the text
            // "--help" becomes the device value. Advancing `i` keeps it from being read again.
            value = arguments[++i];
        }
        if (value.empty())
            return fail("--" + name + " needs a non-empty value (" + spec->valueName + ")");
        parsed.options[name].push_back(std::move(value));
    }
    // Comes before the count checks, so help can be asked for without the required arguments.
    if (parsed.helpRequested)
        return parsed;
    if (parsed.positionals.size() < m_minPositionals)
        return fail(m_minPositionals == 1 ? "missing argument" : "missing arguments");
    // With a maximum of 1 and the arguments "one two", index 1 names "two", the first one too
    // many.
    if (parsed.positionals.size() > m_maxPositionals)
        return fail("unexpected argument " + parsed.positionals[m_maxPositionals]);
    return parsed;
}

std::string ArgumentParser::optionsHelp() const
{
    std::vector<std::string> left;
    size_t width = 0;
    for (const auto& o : m_options) {
        std::string text = "--" + o.name + (o.valueName.empty() ? "" : " " + o.valueName);
        width = std::max(width, text.size());
        left.push_back(std::move(text));
    }
    // "--help" has no spec, which makes `left` one entry longer than m_options; the loop below
    // checks the index before reading a spec.
    left.push_back("--help");
    width = std::max(width, left.back().size());
    std::string out;
    for (size_t i = 0; i < left.size(); ++i) {
        std::string help = i < m_options.size() ? m_options[i].help : "show this help";
        if (i < m_options.size() && m_options[i].repeatable)
            help += " (may be repeated)";
        // Pads each entry to the widest plus two spaces. If "--device PROFILE" (16 characters) is
        // widest, "--help" (6) is followed by 12 spaces.
        out += "  " + left[i] + std::string(width - left[i].size() + 2, ' ') + help + "\n";
    }
    return out;
}

}

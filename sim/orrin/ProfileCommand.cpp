/*
 * Prints the watch's components as JSON, narrowed by --filter. run turns the filter texts into a
 * dictionary, checked against the catalogue of the components that exist, then sets up the watch
 * and hands the dictionary to the component manager, which does the selecting. The same catalogue
 * feeds the list of types at the end of the description. All of it rests on the component manager
 * being part of the build.
 */
#include <sim/orrin/ProfileCommand.h>

#include <Core/Json.h>
#include <sim/orrin/WatchSetup.h>
#include <algorithm>

#if __has_include(<Diagnostics/Shared/Components/DAComponentManager.h>)
#include <Diagnostics/Shared/Components/DAComponentManager.h>
// Without that header components() answers an empty catalogue, so every --filter is refused, and
// run ends in a failure even without one.
#define ORRIN_HAS_COMPONENT_MANAGER 1
#endif

namespace orrin {

namespace {

std::string identifierName(const std::optional<std::string>& identifier)
{
    return identifier.value_or("(none)");
}

// "Audio (Codec, (none), HapticEngine), Battery, ...": each type with its components' identifiers.
std::string catalogueText(const ProfileCommand::Catalogue& catalogue, const std::string& indent)
{
    std::string text, line = indent;
    for (const auto& [type, identifiers] : catalogue) {
        std::string item = type;
        // A type whose only component has no identifier stands bare, as Battery does in the
        // example; among several, the one without shows as (none).
        if (identifiers.size() > 1 || (identifiers.size() == 1 && identifiers[0])) {
            item += " (";
            for (size_t i = 0; i < identifiers.size(); ++i)
                item += (i ? ", " : "") + identifierName(identifiers[i]);
            item += ")";
        }
        item += ", ";
        // Items are not split. The 110 counts the trailing comma and space, so a full line is
        // printed with 109 characters once the space is cut.
        if (line.size() + item.size() > 110) {
            text += line.substr(0, line.size() - 1) + "\n";   // the line ends with its comma
            line = indent;
        }
        line += item;
    }
    // The last line loses both comma and space. An empty catalogue leaves just the indent here and
    // gives no text at all.
    if (line.size() > indent.size())
        text += line.substr(0, line.size() - 2) + "\n";
    return text;
}

}

ProfileCommand::Catalogue ProfileCommand::components()
{
    Catalogue catalogue;
#ifdef ORRIN_HAS_COMPONENT_MANAGER
    for (const auto& component : DAComponentManager::sharedInstance()->components())
        if (auto type = component->type())
            catalogue[*type].push_back(component->identifier());
#endif
    return catalogue;
}

std::string ProfileCommand::description() const
{
    return "Prints the profile of the watch's hardware components that the app answers the service host's\n"
           "property query with: one JSON object per present component, in the component manager's order.\n"
           "Without --filter every present component is listed. With filters, a component is kept only when a\n"
           "filter names its type: --filter TYPE=IDENTIFIER keeps the component of that type with that\n"
           "identifier; --filter TYPE alone keeps the type's component that has no identifier (so --filter Button\n"
           "keeps nothing: every button has one). Filters for different types add up; a later filter for the\n"
           "same type replaces an earlier one. An unknown type or identifier is a usage error.\n"
           "Types, with the identifiers of their components ((none): the component without one):\n" +
           catalogueText(components(), "  ");
}

ArgumentParser ProfileCommand::parser() const
{
    return ArgumentParser({{"filter", "TYPE[=IDENTIFIER]", "keep only these components (see above)", true},
                           {"device", "PROFILE", "device profile name or file (default watch-regular)"},
                           {"root", "DIR", "watch root folder to make or reuse"}},
                          0, 0);
}

std::optional<core::Dictionary> ProfileCommand::buildFilter(const std::vector<std::string>& filters,
                                                            const Catalogue& catalogue, std::string* error)
{
    // error may be null; the reason is then dropped but the refusal stands.
    auto refuse = [&](std::string why) -> std::optional<core::Dictionary> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    core::MutableDictionary filter;
    for (const std::string& f : filters) {
        // Only the first = splits: Audio=a=b asks for the identifier a=b. Without one, eq is npos
        // and the whole text is the type. An empty side, as in =Codec or Audio=, is refused.
        auto eq = f.find('=');
        std::string type = f.substr(0, eq);
        if (type.empty() || (eq != std::string::npos && eq + 1 == f.size()))
            return refuse("bad --filter " + f + " (expected TYPE or TYPE=IDENTIFIER)");
        auto known = catalogue.find(type);
        if (known == catalogue.end()) {
            std::string types;
            for (const auto& entry : catalogue)
                types += (types.empty() ? "" : ", ") + entry.first;
            return refuse("unknown component type " + type + " in --filter " + f + " (types: " + types + ")");
        }
        std::optional<std::string> identifier;
        if (eq != std::string::npos)
            identifier = f.substr(eq + 1);
        const auto& identifiers = known->second;
        // Checked only when an identifier was given. A type alone passes even if all its
        // components have one, and then matches nothing.
        if (identifier && std::find(identifiers.begin(), identifiers.end(), identifier) == identifiers.end()) {
            std::string list;
            for (const auto& i : identifiers)
                if (i)
                    list += (list.empty() ? "" : ", ") + *i;
            return refuse("no " + type + " component has the identifier " + *identifier + " (" +
                          (list.empty() ? "its component has none" : "identifiers: " + list) + ")");
        }
        // Null asks for the component without identifier, which differs from the type being
        // absent. --filter Audio followed by --filter Audio=Codec leaves one entry, Audio with
        // Codec.
        filter.set(type, identifier ? core::Value(*identifier) : core::Value::null());
    }
    // No filters give an empty dictionary, which keeps every present component; only nullopt means
    // refused.
    return filter.build();
}

int ProfileCommand::run(const ParsedArguments& arguments, CommandContext& context)
{
    std::string error;
    auto filter = buildFilter(arguments.values("filter"), components(), &error);
    if (!filter)
        return usageError(context, error);
    auto rootFolder = WatchSetup::chooseRoot(arguments.value("root"), "orrin-profile", &error);
    if (!rootFolder)
        return failure(context, error);
    // prepare tells through kind whether the caller's input or something else was at fault, which
    // decides between a usage error and a general failure.
    WatchSetup::Failure kind = WatchSetup::Failure::None;
    auto watch = WatchSetup::prepare(context.paths, arguments.value("device"), *rootFolder, &error, &kind);
    if (!watch)
        return kind == WatchSetup::Failure::Usage ? usageError(context, error) : failure(context, error);
    watch->apply();
#ifdef ORRIN_HAS_COMPONENT_MANAGER
    core::Array profile = DAComponentManager::sharedInstance()->profileWithFilter(*filter);
    std::fprintf(context.out, "%s\n", core::Json::write(profile, {.pretty = true}).c_str());
    return kExitSuccess;
#else
    return failure(context, "this build has no component manager yet");
#endif
}

}

#include <sim/orrin/ProfileCommand.h>

#include <Core/Json.h>
#include <sim/orrin/WatchSetup.h>

#if __has_include(<Diagnostics/Shared/Components/DAComponentManager.h>)
#include <Diagnostics/Shared/Components/DAComponentManager.h>
#define ORRIN_HAS_COMPONENT_MANAGER 1
#endif

namespace orrin {

std::string ProfileCommand::description() const
{
    return "Prints the profile of the watch's hardware components that the app answers the service host's\n"
           "property query with: one JSON object per present component, in the component manager's order.\n"
           "--filter TYPE keeps the components of that type, --filter TYPE=IDENTIFIER only that one (a later\n"
           "filter for a type replaces an earlier one). Types: Audio, Bluetooth, System, MLB, WiFi, Storage,\n"
           "Display, Sensor, Button, Rotack, HeartRateSensor, MultiTouch, Battery, Gyro, Fennick, Compass,\n"
           "Accelerometer, ALS, Pressel.\n";
}

ArgumentParser ProfileCommand::parser() const
{
    return ArgumentParser({{"filter", "TYPE[=IDENTIFIER]", "keep only these components", true},
                           {"device", "PROFILE", "device profile name or file (default watch-regular)"},
                           {"root", "DIR", "watch root folder to make or reuse"}},
                          0, 0);
}

std::optional<core::Dictionary> ProfileCommand::buildFilter(const std::vector<std::string>& filters, std::string* error)
{
    core::MutableDictionary filter;
    for (const std::string& f : filters) {
        auto eq = f.find('=');
        std::string type = f.substr(0, eq);
        if (type.empty() || (eq != std::string::npos && eq + 1 == f.size())) {
            if (error)
                *error = "bad --filter " + f + " (expected TYPE or TYPE=IDENTIFIER)";
            return std::nullopt;
        }
        filter.set(type, eq == std::string::npos ? core::Value::null() : core::Value(f.substr(eq + 1)));
    }
    return filter.build();
}

int ProfileCommand::run(const ParsedArguments& arguments, CommandContext& context)
{
    std::string error;
    auto filter = buildFilter(arguments.values("filter"), &error);
    if (!filter)
        return usageError(context, error);
    auto rootFolder = WatchSetup::chooseRoot(arguments.value("root"), "orrin-profile", &error);
    if (!rootFolder)
        return failure(context, error);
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

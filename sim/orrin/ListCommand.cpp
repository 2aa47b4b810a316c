/*
 * Prints the installed test extensions, either as JSON for other programs or as a table for
 * people. The host finds them in the extensions folder, so that folder has to be set before the
 * host is asked; the titles come from TestCatalogue by identifier. An empty folder is no failure.
 */
#include <sim/orrin/ListCommand.h>

#include <Core/Json.h>
#include <Vexkit/VKHost.h>
#include <sim/orrin/TestCatalogue.h>
#include <algorithm>

namespace orrin {

std::string ListCommand::description() const
{
    return "Lists the test extensions installed in the extensions folder ($ORRIN_EXTENSIONS_DIR, else the\n"
           "build's): identifier, version, whether it runs without a screen, and what it checks.\n";
}

ArgumentParser ListCommand::parser() const
{
    // The 0, 0 allows no positional arguments.
    return ArgumentParser({{"json", "", "print the list as JSON"}}, 0, 0);
}

int ListCommand::run(const ParsedArguments& arguments, CommandContext& context)
{
    auto host = VKHost::create();
    host->setExtensionsDirectory(context.paths.extensionsDirectory());
    auto installed = host->availableDiagnostics();
    // Handled before the check for an empty list, so a program reading the output gets a JSON
    // array even when nothing is installed, and not the sentence below.
    if (arguments.has("json")) {
        core::MutableArray list;
        for (const auto& a : installed)
            list.append(core::Dictionary{{"identifier", a->identifier()},
                                         {"version", a->version()},
                                         {"headless", a->isHeadless()},
                                         {"checks", TestCatalogue::title(a->identifier())}});
        std::fprintf(context.out, "%s\n", core::Json::write(list.build(), {.pretty = true}).c_str());
        return kExitSuccess;
    }
    if (installed.empty()) {
        std::fprintf(context.out, "No test extension is installed in %s.\n",
                     context.paths.extensionsDirectory().c_str());
        return kExitSuccess;
    }
    // Room for a four-digit identifier, 15 characters. A longer one is not cut but pushes its
    // row's other columns to the right.
    size_t width = std::string("Diagnostic-0000").size();
    std::fprintf(context.out, "%-*s  %-8s  %-11s  %s\n", static_cast<int>(width), "TEST", "VERSION", "KIND",
                 "WHAT IT CHECKS");
    for (const auto& a : installed) {
        std::string id = "Diagnostic-" + std::to_string(a->identifier());
        std::fprintf(context.out, "%-*s  %-8s  %-11s  %s\n", static_cast<int>(width), id.c_str(), a->version().c_str(),
                     a->isHeadless() ? "automatic" : "interactive", TestCatalogue::title(a->identifier()).c_str());
    }
    std::fprintf(context.out, "%zu installed in %s\n", installed.size(), context.paths.extensionsDirectory().c_str());
    return kExitSuccess;
}

}

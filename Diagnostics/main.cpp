// Diagnostics/main.cpp
#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <Diagnostics/CWAppDelegate.h>
#include <Diagnostics/CWTerminationSignals.h>
#include <Diagnostics/Shared/Engine/DALocalization.h>
#include <UI/ResourceBundle.h>
#include <Zestor/ZUICApplication.h>

int main(int argc, char** argv)
{
    core::Log::setProcessName("Checkwell");
    // Asked to stop (the session tool's SIGTERM), the app terminates as it does on exit: resources given back,
    // status 0.
    CWTerminationSignals signals([] {
        core::DispatchQueue::main()->async([] {
            if (auto application = ZUICApplication::sharedApplication())
                application->terminateWithSuccess();
        });
    });
    // The app's own texts: the bundle's default table; a key it lacks stays unfound (the key is shown).
    auto bundle = ui::ResourceBundle::mainBundle();
    DASetDefaultStringTable([bundle](const std::string& key) -> std::optional<std::string> {
        auto text = bundle->localizedString(key);
        if (text == key)
            return std::nullopt;
        return text;
    });
    return ZUICApplicationMain(
        argc, argv, [] { return std::make_shared<ZUICApplication>(CWAppDelegate::kBundleIdentifier); },
        [] { return CWAppDelegate::create(); });
}

// sim/shellhost: the simulated watch's shell process with its watch face and bundles.
//   shellhost [--bundles DIR] [--record FILE] [--wearer FILE] [--show-glance] [--press-battery]
#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <Diagnostics/CWTerminationSignals.h>
#include <Zestor/ZUICApplication.h>
#include <cstdio>
#include <cstring>
#include <sim/shellhost/ShellAppDelegate.h>

// Fills the options from the command line, then hands control to the application's main loop,
// whose result is the exit code. Wrong usage returns 2 before an application exists.
int main(int argc, char** argv)
{
    core::Log::setProcessName("shellhost");
    ShellAppDelegate::Options options;
    options.bundlesFolder = BundleLoader::defaultBundlesFolder();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last fails this test and ends in the usage
        // message. When an option is repeated, the last value counts.
        if (arg == "--bundles" && i + 1 < argc) {
            options.bundlesFolder = argv[++i];
        } else if (arg == "--record" && i + 1 < argc) {
            options.recordFile = argv[++i];
        } else if (arg == "--wearer" && i + 1 < argc) {
            options.wearerScript = argv[++i];
        } else if (arg == "--show-glance") {
            options.showGlanceAtLaunch = true;
        } else if (arg == "--press-battery") {
            options.pressBatteryAtLaunch = true;
        } else {
            std::fprintf(stderr, "usage: shellhost [--bundles DIR] [--record FILE] [--wearer FILE] [--show-glance] [--press-battery]\n");
            return 2;
        }
    }
    // Ending goes through the main queue so that terminate runs there like the shell's other work.
    // A signal that comes before the application exists is ignored.
    CWTerminationSignals signals([] {
        core::DispatchQueue::main()->async([] {
            if (auto app = ZUICApplication::sharedApplication())
                app->terminate(0);
        });
    });
    // The delegate is made here, and the factory below just hands out this one object.
    auto delegate = std::make_shared<ShellAppDelegate>(options);
    return ZUICApplicationMain(argc, argv, [] { return std::make_shared<ZUICApplication>("com.tamber.shell"); },
                               [delegate] { return delegate; });
}

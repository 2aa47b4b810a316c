// quicksettings/QuickpaneBundle.cpp
// The bundle's entry: the shell makes the glance controller through it.
#include <Merrow/MRLSShellBundle.h>
#include <quicksettings/KPRFGlanceViewController.h>
#include <quicksettings/KPRFResources.h>

extern "C" void QuickpaneBundleMain(const MRLSShellBundleContext& context, MRLSShellBundlePrincipal& principal)
{
    if (!context.bundlePath.empty())
        KPRFResources::setBundlePath(context.bundlePath);
    principal.makeGlanceController = [] { return std::static_pointer_cast<ui::ViewController>(KPRFGlanceViewController::create()); };
}

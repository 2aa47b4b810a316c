// battery/GaugetteBundle.cpp
// The bundle's entry: the shell gets the alert provider through it.
#include <Merrow/MRLSShellBundle.h>
#include <battery/Gaugette.h>
#include <battery/PWRGResources.h>

extern "C" void GaugetteBundleMain(const MRLSShellBundleContext& context, MRLSShellBundlePrincipal& principal)
{
    if (!context.bundlePath.empty())
        PWRGResources::setBundlePath(context.bundlePath);
    principal.alertProvider = Gaugette::create();
}

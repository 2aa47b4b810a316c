/*
 * Passes each lookup on to one shared MRLSBundleResources object made for "Quickpane".
 */
#include <Merrow/MRLSBundleResources.h>
#include <UI/Image.h>
#include <quicksettings/KPRFResources.h>

namespace {
MRLSBundleResources& resources()
{
    // Built on first use, which C++ makes thread-safe, so callers need no set-up order; a path set
    // later goes to this same object.
    static MRLSBundleResources resources("Quickpane");
    return resources;
}
}

std::shared_ptr<ui::ResourceBundle> KPRFResources::bundle() { return resources().bundle(); }
void KPRFResources::setBundlePath(const std::string& path) { resources().setBundlePath(path); }
std::string KPRFResources::text(const std::string& key, const std::string& defaultText)
{
    return resources().text(key, defaultText);
}
std::shared_ptr<ui::Image> KPRFResources::image(const std::string& name) { return resources().image(name); }

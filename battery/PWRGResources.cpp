/*
 * Forwards each call to one shared MRLSBundleResources, so a path given to setBundlePath reaches
 * the object that the lookups use.
 */
#include <Merrow/MRLSBundleResources.h>
#include <UI/Image.h>
#include <battery/PWRGResources.h>

namespace {
MRLSBundleResources& resources()
{
    // Built at the first call rather than at program start, so other static objects can use it
    // while they are being constructed.
    static MRLSBundleResources resources("Gaugette");
    return resources;
}
}

std::shared_ptr<ui::ResourceBundle> PWRGResources::bundle() { return resources().bundle(); }
void PWRGResources::setBundlePath(const std::string& path) { resources().setBundlePath(path); }
std::string PWRGResources::text(const std::string& key, const std::string& defaultText)
{
    return resources().text(key, defaultText);
}
std::shared_ptr<ui::Image> PWRGResources::image(const std::string& name) { return resources().image(name); }

#include <UI/Image.h>
#include <cstdlib>
#include <mutex>
#include <quicksettings/KPRFResources.h>

namespace {
std::mutex& bundleMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<ui::ResourceBundle>& storage()
{
    static std::shared_ptr<ui::ResourceBundle> bundle;
    return bundle;
}
std::string defaultPath()
{
    const char* build = std::getenv("ORRIN_BUILD_DIR");
    return std::string(build && *build ? build : ".") + "/bundles/Quickpane.bundle";
}
}

std::shared_ptr<ui::ResourceBundle> KPRFResources::bundle()
{
    std::lock_guard lock(bundleMutex());
    auto& b = storage();
    if (!b)
        b = std::make_shared<ui::ResourceBundle>(defaultPath() + "/Resources");
    return b;
}

void KPRFResources::setBundlePath(const std::string& path)
{
    std::lock_guard lock(bundleMutex());
    storage() = std::make_shared<ui::ResourceBundle>(path + "/Resources");
}

std::string KPRFResources::text(const std::string& key, const std::string& defaultText)
{
    return bundle()->localizedString(key, defaultText);
}

std::shared_ptr<ui::Image> KPRFResources::image(const std::string& name)
{
    return bundle()->imageNamed(name);
}

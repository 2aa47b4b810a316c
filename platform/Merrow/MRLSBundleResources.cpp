/*
 * Creates a bundle's resources on first use and hands text and image lookups to them. A path set
 * later replaces the resources for later lookups, while callers keep the ones they already hold.
 */
#include <Merrow/MRLSBundleResources.h>
#include <UI/Image.h>
#include <cstdlib>

std::shared_ptr<ui::ResourceBundle> MRLSBundleResources::bundle()
{
    std::lock_guard lock(m_mutex);
    if (!m_bundle) {
        const char* build = std::getenv("ORRIN_BUILD_DIR");
        // An unset or empty variable falls back to the working directory:
        // "./bundles/<name>.bundle".
        std::string folder = std::string(build && *build ? build : ".") + "/bundles/" + m_name + ".bundle";
        m_bundle = std::make_shared<ui::ResourceBundle>(folder + "/Resources");
    }
    return m_bundle;
}

void MRLSBundleResources::setBundlePath(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_bundle = std::make_shared<ui::ResourceBundle>(path + "/Resources");
}

std::string MRLSBundleResources::text(const std::string& key, const std::string& defaultText)
{
    return bundle()->localizedString(key, defaultText);
}

std::shared_ptr<ui::Image> MRLSBundleResources::image(const std::string& name)
{
    return bundle()->imageNamed(name);
}

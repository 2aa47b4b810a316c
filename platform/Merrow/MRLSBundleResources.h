// platform/Merrow/MRLSBundleResources.h
#pragma once
#include <UI/ResourceBundle.h>
#include <memory>
#include <mutex>
#include <string>

namespace ui {
class Image;
}

// The resources of a bundle the shell loads: its images and string table in "<folder>/Resources". The shell
// names the folder when it loads the bundle; until then it is the build's bundle folder
// (ORRIN_BUILD_DIR/bundles/<name>.bundle). Any thread.
class MRLSBundleResources {
public:
    explicit MRLSBundleResources(std::string bundleName) : m_name(std::move(bundleName)) {}

    std::shared_ptr<ui::ResourceBundle> bundle();
    void setBundlePath(const std::string& path);   // the folder that holds "Resources"
    std::string text(const std::string& key, const std::string& defaultText);
    std::shared_ptr<ui::Image> image(const std::string& name);

private:
    std::string m_name;
    std::mutex m_mutex;
    std::shared_ptr<ui::ResourceBundle> m_bundle;
};

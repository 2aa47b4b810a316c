// battery/PWRGResources.h
#pragma once
#include <UI/ResourceBundle.h>
#include <memory>
#include <string>

namespace ui {
class Image;
}

// The bundle that holds Gaugette's classes: its images and string table. The shell names the folder
// when it loads the bundle; otherwise it is the build's bundle folder (ORRIN_BUILD_DIR/bundles/Gaugette.bundle).
class PWRGResources {
public:
    static std::shared_ptr<ui::ResourceBundle> bundle();
    static void setBundlePath(const std::string& path);   // the folder that holds "Resources"
    static std::string text(const std::string& key, const std::string& defaultText);
    static std::shared_ptr<ui::Image> image(const std::string& name);
};

// quicksettings/KPRFResources.h
#pragma once
#include <UI/ResourceBundle.h>
#include <memory>
#include <string>

namespace ui {
class Image;
}

// The bundle that holds Quickpane's classes: its glyph images and string table. The shell names the folder
// when it loads the bundle; otherwise it is the build's bundle folder (ORRIN_BUILD_DIR/bundles/Quickpane.bundle).
class KPRFResources {
public:
    static std::shared_ptr<ui::ResourceBundle> bundle();
    static void setBundlePath(const std::string& path);   // the folder that holds "Resources"
    static std::string text(const std::string& key, const std::string& defaultText);
    static std::shared_ptr<ui::Image> image(const std::string& name);
};

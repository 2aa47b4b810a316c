// platform/UI/ResourceBundle.h
#pragma once
#include <UI/StringTable.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ui {

class Image;

// A folder of resources: images by name and localized string tables ("<Table>.strings.json"). The main bundle is
// the folder "<executable>.resources" beside the executable, else the folder "Resources" there, else the
// executable's folder.
class ResourceBundle {
public:
    explicit ResourceBundle(std::string path) : m_path(std::move(path)) {}
    static std::shared_ptr<ResourceBundle> mainBundle();
    static void setMainBundle(std::shared_ptr<ResourceBundle> bundle);   // test seam; empty resets
    static std::shared_ptr<ResourceBundle> bundleWithPath(const std::string& path);

    const std::string& bundlePath() const { return m_path; }
    // The file's path when it exists in the bundle; empty otherwise (names never leave the folder).
    std::string pathForResource(const std::string& name, const std::string& extension) const;
    std::shared_ptr<Image> imageNamed(const std::string& name) const;

    // The key's text in the table (empty name: "Localizable"); else `value` when not empty; else the key.
    std::string localizedString(const std::string& key, const std::string& value = {},
                                const std::string& table = {}) const;

private:
    std::shared_ptr<const StringTable> tableNamed(const std::string& name) const;

    std::string m_path;
    mutable std::mutex m_lock;
    mutable std::map<std::string, std::shared_ptr<const StringTable>> m_tables;   // absent file: empty pointer
};

}

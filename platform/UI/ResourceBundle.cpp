/*
 * Finds resource files in one folder and looks up localized text in string tables kept there. The
 * main bundle is chosen on first use from folders around the executable and then kept in a static
 * slot. Text lookup goes through tableNamed, which reads a table's file once and caches the result
 * under the bundle's lock.
 */
#include <UI/Image.h>
#include <UI/ResourceBundle.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ui {

namespace {
// An empty slot means not chosen yet, so setting an empty main bundle makes the next mainBundle()
// search again.
std::shared_ptr<ResourceBundle>& mainStorage()
{
    static std::shared_ptr<ResourceBundle> bundle;
    return bundle;
}

// A name without a slash that is neither "." nor ".." stays directly inside the folder.
bool safeName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::filesystem::path executablePath()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, a made-up file name in the current folder still gives the caller
    // a parent folder to search.
    return ec ? std::filesystem::current_path(ec) / "main" : exe;
}
}

std::shared_ptr<ResourceBundle> ResourceBundle::mainBundle()
{
    auto& b = mainStorage();
    if (!b) {
        // Programs that share a folder (the test extensions) each have their own "<name>.resources" beside them.
        auto exe = executablePath();
        // With an error code, is_directory answers false for a missing folder and does not throw.
        std::error_code ec;
        auto own = exe.parent_path() / (exe.filename().string() + ".resources");
        auto shared = exe.parent_path() / "Resources";
        if (std::filesystem::is_directory(own, ec))
            b = std::make_shared<ResourceBundle>(own.string());
        else if (std::filesystem::is_directory(shared, ec))
            b = std::make_shared<ResourceBundle>(shared.string());
        else
            b = std::make_shared<ResourceBundle>(exe.parent_path().string());
    }
    return b;
}

void ResourceBundle::setMainBundle(std::shared_ptr<ResourceBundle> bundle) { mainStorage() = std::move(bundle); }

std::shared_ptr<ResourceBundle> ResourceBundle::bundleWithPath(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        return nullptr;
    return std::make_shared<ResourceBundle>(path);
}

std::string ResourceBundle::pathForResource(const std::string& name, const std::string& extension) const
{
    std::string file = extension.empty() ? name : name + "." + extension;
    // The check is on the joined name, so "a/b" with "png" is refused as well.
    if (!safeName(file))
        return {};
    auto path = std::filesystem::path(m_path) / file;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}

std::shared_ptr<Image> ResourceBundle::imageNamed(const std::string& name) const { return Image::named(name, m_path); }

std::shared_ptr<const StringTable> ResourceBundle::tableNamed(const std::string& name) const
{
    // The lock is held while the file is read, so threads asking together load it once.
    // pathForResource must not take this lock, or it would deadlock.
    std::lock_guard guard(m_lock);
    if (auto it = m_tables.find(name); it != m_tables.end())
        return it->second;
    std::shared_ptr<const StringTable> table;
    std::string path = pathForResource(name + ".strings", "json");
    if (!path.empty()) {
        std::ifstream in(path, std::ios_base::binary);
        std::stringstream text;
        text << in.rdbuf();
        core::ErrorPtr error;
        table = StringTable::parse(text.str(), &error);   // an unreadable table reads as absent
    }
    // Absent tables are cached too, so a file added later is not noticed by this bundle.
    m_tables[name] = table;
    return table;
}

std::string ResourceBundle::localizedString(const std::string& key, const std::string& value,
                                            const std::string& table) const
{
    auto t = tableNamed(table.empty() ? "Localizable" : table);
    if (t)
        if (const std::string* text = t->find(key))
            return *text;
    return value.empty() ? key : value;
}

}

/*
 * Gives each run its own folder for image copies and writes files into it. create makes the folder
 * and keeps both its watch path and its host path; newPathForAsset then forms a host path, and
 * write stores the bytes there. Asking for a path puts nothing on disk and gives a new name each
 * time, so a caller asks once and keeps the answer.
 */
#include <Testery/Diagnostic-3906/DisplayPatternImageFiles.h>

#include <Core/TempFiles.h>
#include <Core/Uuid.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>

std::string DisplayPatternImageFiles::extensionForAssetName(std::string_view name)
{
    size_t slash = name.rfind('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    size_t dot = last.rfind('.');
    // A dot at index 0 starts a hidden file's name and no extension, so ".png" gives none;
    // "a.tar.gz" has its last dot at index 5 and gives "gz".
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string_view extension = last.substr(dot + 1);
    if (extension.empty() || extension.size() > kMaxExtensionLength)
        return {};
    // The ranges are written out so that the locale plays no part; the bytes of an accented UTF-8
    // letter fall outside them and reject the whole extension.
    for (char c : extension) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain)
            return {};
    }
    return std::string(extension);
}

std::string DisplayPatternImageFiles::fileNameForAsset(std::string_view name, std::string_view identifier)
{
    std::string fileName(identifier);
    std::string extension = extensionForAssetName(name);
    if (!extension.empty())
        fileName += "." + extension;
    return fileName;
}

DisplayPatternImageFiles::DisplayPatternImageFiles(std::string folder, std::string hostFolder)
    : m_folder(std::move(folder)), m_hostFolder(std::move(hostFolder))
{
}

std::shared_ptr<DisplayPatternImageFiles> DisplayPatternImageFiles::create(core::ErrorPtr* error,
                                                                           std::string_view parentFolder)
{
    auto folder = core::TempFiles::makeDirectory(parentFolder, kFolderTemplate, error);
    if (!folder)
        return nullptr;
    // Files are written through host paths, so a folder without one counts as not created.
    auto host = core::WatchPath::hostPath(*folder, error);
    if (!host)
        return nullptr;
    return std::make_shared<DisplayPatternImageFiles>(*folder, *host);
}

std::string DisplayPatternImageFiles::newPathForAsset(std::string_view assetName) const
{
    return m_hostFolder + "/" + fileNameForAsset(assetName, core::Uuid::generate());
}

bool DisplayPatternImageFiles::write(const std::string& hostPath, const core::Data& data, core::ErrorPtr* error)
{
    return core::WatchFileSystem::writeHostFileAtomically(hostPath, data.view(), 0600, error);
}

// Testery/Diagnostic-3906/DisplayPatternImageFiles.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Where the tool keeps its copies of the test images: a private folder (mode 0700) of its own for each run,
// made under the watch's /tmp, each image a file (mode 0600) named by a fresh identifier and the asset's
// extension, written beside its place and renamed into it, so a file is there whole or not at all. The files
// are kept after the run.
//
// Asset names are the host's text: only a plain extension of the name's last component (1 to 10 letters or
// digits after its last dot) is used in a file name; "a.png/x", "x.", "../..", "a.p g" give none.
class DisplayPatternImageFiles {
public:
    static constexpr const char* kParentFolder = "/tmp";
    static constexpr const char* kFolderTemplate = "com.tamber.Diagnostics.displaypattern.XXXXXXXX";
    static constexpr size_t kMaxExtensionLength = 10;

    // The extension of the asset name's last component, or empty when it has none fit for a file name.
    static std::string extensionForAssetName(std::string_view name);
    // `identifier` with the name's extension after a dot, or `identifier` alone.
    static std::string fileNameForAsset(std::string_view name, std::string_view identifier);

    // A new folder for one run in `parentFolder` (a watch path); empty with the reason when it cannot be made.
    static std::shared_ptr<DisplayPatternImageFiles> create(core::ErrorPtr* error,
                                                            std::string_view parentFolder = kParentFolder);

    // A new host path in the folder for the asset: a fresh identifier with the name's extension.
    std::string newPathForAsset(std::string_view assetName) const;
    // Writes one image to its path (written beside it, then renamed into place); NO with the reason.
    static bool write(const std::string& hostPath, const core::Data& data, core::ErrorPtr* error);

    const std::string& folder() const { return m_folder; }   // watch path
    const std::string& hostFolder() const { return m_hostFolder; }

    DisplayPatternImageFiles(std::string folder, std::string hostFolder);

private:
    std::string m_folder;
    std::string m_hostFolder;
};

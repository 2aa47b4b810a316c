// platform/Core/WatchFileSystem.h
#pragma once
#include <Core/Date.h>
#include <Core/Error.h>
#include <Core/TempFiles.h>
#include <Core/WatchPath.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace core {

// File operations on watch paths (mapped and checked through WatchPath). Each answers failure with an error
// of the domain "core.files" and never throws.
class WatchFileSystem {
public:
    struct Dates {
        Date created;    // the birth time where the host file system keeps one, else the last status change
        Date modified;
    };

    static bool exists(std::string_view watchPath);
    static bool isDirectory(std::string_view watchPath);

    // The folder and its missing parents.
    static bool makeDirectories(std::string_view watchPath, mode_t mode = 0755, ErrorPtr* error = nullptr);

    // The whole file; fails past `maxBytes`.
    static std::optional<std::string> readFile(std::string_view watchPath, ErrorPtr* error = nullptr,
                                               size_t maxBytes = 256u << 20);

    // Writes a private temporary file beside the target and renames it over the target, so readers see the
    // old or the new contents, never a part. Parent folders are made as needed.
    static bool writeFileAtomically(std::string_view watchPath, std::string_view contents, mode_t mode = 0644,
                                    ErrorPtr* error = nullptr);
    static bool writeHostFileAtomically(const std::string& hostPath, std::string_view contents, mode_t mode = 0644,
                                        ErrorPtr* error = nullptr);

    // Removes a file or a whole folder. Symbolic links are removed, never followed. Missing is success.
    static bool removeTree(std::string_view watchPath, ErrorPtr* error = nullptr);
    static bool removeHostTree(const std::string& hostPath, ErrorPtr* error = nullptr);

    // Removes one file (or link, never what it points at) whose folder is opened beneath the root with no link
    // followed (WatchFileOpener): whatever was planted on the way, nothing outside that folder goes.
    // Missing is success.
    static bool removeFile(std::string_view watchPath, ErrorPtr* error = nullptr);
    static bool removeHostFile(const std::string& hostPath, ErrorPtr* error = nullptr);

    // Names in a folder (without "." and ".."), sorted.
    static std::optional<std::vector<std::string>> listDirectory(std::string_view watchPath,
                                                                 ErrorPtr* error = nullptr);

    static std::optional<Dates> fileDates(std::string_view watchPath, ErrorPtr* error = nullptr);
    static std::optional<uint64_t> fileSize(std::string_view watchPath, ErrorPtr* error = nullptr);
};

}

// platform/Core/WatchPath.h
#pragma once
#include <Core/Error.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Maps watch paths ("/var/mobile/...", "/tmp/...") into the host folder that holds the simulated watch's file
// system. The folder is $ORRIN_ROOT; when that is unset, "<host temp dir>/orrin-root-<uid>" (made private to the
// user on first use). Mapping normalizes "//", "." and "..", and refuses relative paths, ".." past the root and
// symbolic links that lead outside the root (existing links are resolved component by component).
// Errors are of the domain "core.files" with the errno code.
class WatchPath {
public:
    static constexpr const char* kErrorDomain = "core.files";

    // The host path of a watch path, or absent (and *error set) when it is refused.
    static std::optional<std::string> hostPath(std::string_view watchPath, ErrorPtr* error = nullptr);

    // The watch path of a host path under the root, or absent when it lies outside.
    static std::optional<std::string> watchPath(std::string_view hostPath);

    // Lexical normal form: absolute, no empty, "." or ".." components; absent for a relative path or one
    // that climbs past "/". "/" itself stays "/".
    static std::optional<std::string> normalize(std::string_view watchPath);
    static std::vector<std::string> components(std::string_view normalizedPath);

    // The host root (canonical, created when missing), or absent when it cannot be used.
    static std::optional<std::string> root(ErrorPtr* error = nullptr);

    // Test seam: use this host folder as the root; absent goes back to $ORRIN_ROOT. Affects the whole process.
    static void setRoot(std::optional<std::string> hostFolder);

    // The watch's temporary folder, "/tmp".
    static std::string temporaryDirectory() { return "/tmp"; }
};

// Makes an error of the file domain naming the path.
ErrorPtr fileError(int code, std::string_view what, std::string_view path);

}

// platform/Core/WatchFileOpener.h
#pragma once
#include <Core/Error.h>
#include <Core/TempFiles.h>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace core {

// The one way files of the watch are opened. A path is resolved beneath the watch root with no symbolic link
// followed on the way, its last component included, and the open happens in that same step, so nothing can be
// swapped between a check and the use. Where the kernel has it this is one openat2 call (RESOLVE_BENEATH |
// RESOLVE_NO_SYMLINKS); otherwise a walk from the root's descriptor, one O_NOFOLLOW component at a time.
// A link anywhere on the path fails with ELOOP, a path outside the root with EPERM; errors are of the
// domain "core.files".
//
//     auto fd = WatchFileOpener::openForReading("/var/log/support/general.log", &error);
//     if (!fd.valid()) ...   // missing, a link, a folder, a FIFO, unreadable: error says which
class WatchFileOpener {
public:
    // Opens `watchPath` with open(2) flags (O_CLOEXEC and O_NOFOLLOW are always added).
    static FileDescriptor open(std::string_view watchPath, int flags, mode_t mode = 0, ErrorPtr* error = nullptr);

    // For reading, and only a regular file: the open never blocks (a FIFO at the path fails at once) and a
    // folder, device or socket fails with EINVAL. The descriptor is blocking again when answered.
    static FileDescriptor openForReading(std::string_view watchPath, ErrorPtr* error = nullptr);

    // A folder, for walking it with the *at calls.
    static FileDescriptor openDirectory(std::string_view watchPath, ErrorPtr* error = nullptr);

    // The same for a host path, which must lie under the root (else EPERM).
    static FileDescriptor openHost(const std::string& hostPath, int flags, mode_t mode = 0, ErrorPtr* error = nullptr);
    static FileDescriptor openHostForReading(const std::string& hostPath, ErrorPtr* error = nullptr);

    // For code handed a host path that may lie outside the root (a tool's own files): under the root as
    // openHostForReading; elsewhere opened as given with no final link followed, a regular file only, never
    // blocking.
    static FileDescriptor openAnyHostFileForReading(const std::string& hostPath, ErrorPtr* error = nullptr);

    // Opens `name` (one component, no "/") in the open folder `dirFd`: a regular file for reading, never a link,
    // never blocking. For walks that already hold a folder opened through this class.
    static FileDescriptor openForReadingAt(int dirFd, const std::string& name, ErrorPtr* error = nullptr,
                                           std::string_view shownPath = {});

    // Test seam: take the component walk even where openat2 is there (both must behave alike).
    static void setUseComponentWalk(bool walk);
};

}

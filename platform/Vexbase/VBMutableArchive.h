// platform/Vexbase/VBMutableArchive.h
#pragma once
#include <Core/Error.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Packs regular files into one archive file.
//
// Formats: kFormatTarGzip (0, the default) is a gzip-compressed tar archive; kFormatTar (2) is a tar archive
// without compression, for members that are compressed already (gzip files). Entries are named after the file
// (its last path component), below the prefix folder when one is given.
//
// `addURL` checks the file at once (it must be a regular file; a symbolic link is refused, never followed) and
// remembers it; `archiveAsTempFileWithTemplate` reads and writes every file then. Any failure there removes
// the file being written, so no partial archive is left behind.
//
// Error codes (domain kErrorDomain):
//    1 kErrorInvalidArgument     empty or relative path, or a template without trailing "XXXXXX" / a suffix
//                                holding "/"
//    2 kErrorUnsupportedFormat   setFormat was given a format other than 0 or 2
//    3 kErrorFileNotFound        the file does not exist
//    4 kErrorNotRegularFile      the path names a folder, a symbolic link, a device ...
//    5 kErrorFileUnreadable      the file cannot be opened or read, or changed size while it was read
//    6 kErrorInvalidEntryName    the prefix is absolute or holds "." or ".." components
//    7 kErrorTemporaryFile       the temporary archive file cannot be made
//    8 kErrorArchiveSetup        the archive writer cannot be set up
//    9 kErrorWriteFailed         writing an entry failed (for example the disk is full)
//   10 kErrorFinishFailed        finishing the archive or closing its file failed
class VBMutableArchive {
public:
    static constexpr const char* kErrorDomain = "VBMutableArchiveErrorDomain";
    static constexpr int kFormatTarGzip = 0;
    static constexpr int kFormatTar = 2;

    enum ErrorCode : int {
        kErrorInvalidArgument = 1,
        kErrorUnsupportedFormat = 2,
        kErrorFileNotFound = 3,
        kErrorNotRegularFile = 4,
        kErrorFileUnreadable = 5,
        kErrorInvalidEntryName = 6,
        kErrorTemporaryFile = 7,
        kErrorArchiveSetup = 8,
        kErrorWriteFailed = 9,
        kErrorFinishFailed = 10,
    };

    static std::shared_ptr<VBMutableArchive> archive();

    int format() const { return m_format; }
    void setFormat(int format) { m_format = format; }

    // `hostPath` a file's path (the archive's "file URL").
    bool addURL(const std::string& hostPath, core::ErrorPtr* error);
    bool addURL(const std::string& hostPath, std::string_view prefix, core::ErrorPtr* error);

    size_t count() const { return m_entries.size(); }

    // Test seam: makes one step of the writer fail the way the archive library reports it, so that those
    // failures can be reached on a healthy disk. Off (kFaultNone) unless a test sets it.
    enum InjectedFault : int { kFaultNone, kFaultSetup, kFaultFinish };
    void setInjectedFault(InjectedFault fault) { m_injectedFault = fault; }

    // Writes the archive to a new private file in the watch's temporary folder named from the template (its
    // trailing X's replaced), and answers the file's host path.
    std::optional<std::string> archiveAsTempFileWithTemplate(std::string_view nameTemplate, core::ErrorPtr* error);
    std::optional<std::string> archiveAsTempFileWithTemplate(std::string_view nameTemplate, std::string_view suffix,
                                                             core::ErrorPtr* error);

private:
    struct Entry {
        std::string path;
        std::string name;
    };
    bool writeEntries(int fd, core::ErrorPtr* error) const;

    int m_format = kFormatTarGzip;
    InjectedFault m_injectedFault = kFaultNone;
    std::vector<Entry> m_entries;
};

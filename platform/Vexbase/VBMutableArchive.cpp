/*
 * Collects paths of regular files and later packs them into one tar file, gzip-compressed or
 * plain, in the temporary folder. Adding a file only checks it and stores its path with its entry
 * name; the contents are read when the archive is made, so each file has to stay in place until
 * then. The list of entries is not cleared by that, so another call packs the same files again.
 */
#include <Vexbase/VBMutableArchive.h>

#include <Core/TempFiles.h>
#include <Core/WatchFileOpener.h>
#include <Core/WatchPath.h>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns false in every case, so a caller can report and leave in one statement. A null `error`
// drops the description and changes nothing else.
bool fail(core::ErrorPtr* error, int code, std::string description)
{
    if (error)
        *error = core::Error::create(VBMutableArchive::kErrorDomain, code, std::move(description));
    return false;
}

std::string lastComponent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A member for reading: beneath the root with no link followed when it is a file of the watch; never blocking.
core::FileDescriptor openMember(const std::string& path, int& code)
{
    core::ErrorPtr openError;
    core::FileDescriptor fd = core::WatchFileOpener::openAnyHostFileForReading(path, &openError);
    // The code is later compared with errno values, so a failed open without an error object is
    // given EIO instead of 0.
    code = fd.valid() ? 0 : (openError ? static_cast<int>(openError->code()) : EIO);
    return fd;
}

// The prefix as a relative folder path without empty components, or nothing when it is not acceptable.
std::optional<std::string> cleanPrefix(std::string_view prefix)
{
    // Only a leading slash makes the prefix absolute; later doubled or trailing ones just give
    // empty parts, which are skipped. "logs//crash/" becomes "logs/crash/", and an empty prefix
    // stays empty, so the entry name can be appended directly.
    if (!prefix.empty() && prefix.front() == '/')
        return std::nullopt;
    std::string out;
    size_t start = 0;
    while (start <= prefix.size()) {
        size_t end = prefix.find('/', start);
        if (end == std::string_view::npos)
            end = prefix.size();
        std::string_view part = prefix.substr(start, end - start);
        if (part == "." || part == "..")
            return std::nullopt;
        if (!part.empty()) {
            out.append(part);
            out += '/';
        }
        start = end + 1;
    }
    return out;
}

std::string errorText(struct archive* a)
{
    // The library gives null when it has recorded no error, as with an injected fault, and a
    // std::string must not be built from null.
    const char* text = archive_error_string(a);
    return text ? text : "unknown failure";
}

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

}

std::shared_ptr<VBMutableArchive> VBMutableArchive::archive() { return std::make_shared<VBMutableArchive>(); }

bool VBMutableArchive::addURL(const std::string& hostPath, core::ErrorPtr* error)
{
    return addURL(hostPath, {}, error);
}

bool VBMutableArchive::addURL(const std::string& hostPath, std::string_view prefix, core::ErrorPtr* error)
{
    // A trailing slash is refused because lastComponent would give an empty entry name.
    if (hostPath.empty() || hostPath.front() != '/' || hostPath.back() == '/')
        return fail(error, kErrorInvalidArgument, "not an absolute file path");
    auto folder = cleanPrefix(prefix);
    if (!folder)
        return fail(error, kErrorInvalidEntryName, "the prefix must be a relative folder without . or ..");
    struct stat st {};
    // lstat describes a link itself, so a symbolic link fails the S_ISREG test below even when it
    // points to a regular file.
    if (::lstat(hostPath.c_str(), &st) != 0) {
        int e = errno;
        if (e == ENOENT || e == ENOTDIR)
            return fail(error, kErrorFileNotFound, "no such file: " + hostPath);
        return fail(error, kErrorFileUnreadable, "cannot read " + hostPath + ": " + std::strerror(e));
    }
    if (!S_ISREG(st.st_mode))
        return fail(error, kErrorNotRegularFile, "not a regular file: " + hostPath);
    if (::access(hostPath.c_str(), R_OK) != 0)
        return fail(error, kErrorFileUnreadable, "cannot read " + hostPath + ": " + std::strerror(errno));
    m_entries.push_back({hostPath, *folder + lastComponent(hostPath)});
    return true;
}

std::optional<std::string> VBMutableArchive::archiveAsTempFileWithTemplate(std::string_view nameTemplate,
                                                                          core::ErrorPtr* error)
{
    return archiveAsTempFileWithTemplate(nameTemplate, {}, error);
}

std::optional<std::string> VBMutableArchive::archiveAsTempFileWithTemplate(std::string_view nameTemplate,
                                                                          std::string_view suffix,
                                                                          core::ErrorPtr* error)
{
    if (m_format != kFormatTarGzip && m_format != kFormatTar) {
        fail(error, kErrorUnsupportedFormat, "unsupported archive format " + std::to_string(m_format));
        return std::nullopt;
    }
    // The length is tested first, since size() - 6 would wrap around for a shorter template.
    // Slashes are refused in both parts to keep the file directly in the temporary folder.
    bool templateOK = nameTemplate.size() >= 6 && nameTemplate.substr(nameTemplate.size() - 6) == "XXXXXX" &&
                      nameTemplate.find('/') == std::string_view::npos && suffix.find('/') == std::string_view::npos;
    if (!templateOK) {
        fail(error, kErrorInvalidArgument, "the template must be a file name ending in XXXXXX");
        return std::nullopt;
    }
    core::ErrorPtr tempError;
    auto file = core::TempFiles::makeFile(core::WatchPath::temporaryDirectory(), nameTemplate, suffix, &tempError);
    if (!file) {
        fail(error, kErrorTemporaryFile,
             "cannot make the archive file" + (tempError ? ": " + tempError->localizedDescription() : std::string()));
        return std::nullopt;
    }
    bool ok = writeEntries(file->fd.get(), error);
    // Closed by hand because a write error may show up only at close. release() gives up ownership
    // first, so the descriptor is not closed a second time.
    if (ok && ::close(file->fd.release()) != 0)
        ok = fail(error, kErrorFinishFailed, std::string("cannot close the archive file: ") + std::strerror(errno));
    if (!ok) {
        file->fd.reset();
        ::unlink(file->hostPath.c_str());
        return std::nullopt;
    }
    return file->hostPath;
}

bool VBMutableArchive::writeEntries(int fd, core::ErrorPtr* error) const
{
    // Freeing the writer also closes it if that has not happened yet, which may still write to
    // `fd`. It is destroyed on return from here, before the caller closes the descriptor.
    std::unique_ptr<struct archive, ArchiveDeleter> a(archive_write_new());
    if (!a)
        return fail(error, kErrorArchiveSetup, "cannot make the archive writer");
    // The chain stops at the first failing call. A last block size of 1 keeps the output from
    // being padded to a full block, and plain tar skips the gzip filter.
    bool setup = archive_write_set_format_pax_restricted(a.get()) == ARCHIVE_OK &&
                 (m_format != kFormatTarGzip || archive_write_add_filter_gzip(a.get()) == ARCHIVE_OK) &&
                 archive_write_set_bytes_in_last_block(a.get(), 1) == ARCHIVE_OK &&
                 archive_write_open_fd(a.get(), fd) == ARCHIVE_OK && m_injectedFault != kFaultSetup;
    if (!setup)
        return fail(error, kErrorArchiveSetup, std::string("cannot set up the archive: ") + errorText(a.get()));

    constexpr size_t kChunk = 256 * 1024;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (const Entry& item : m_entries) {
        int e = 0;
        core::FileDescriptor in = openMember(item.path, e);
        if (!in.valid()) {
            if (e == ENOENT || e == ENOTDIR)
                return fail(error, kErrorFileNotFound, "no such file: " + item.path);
            if (e == ELOOP || e == EINVAL || e == EISDIR)
                return fail(error, kErrorNotRegularFile, "not a regular file: " + item.path);
            return fail(error, kErrorFileUnreadable, "cannot open " + item.path + ": " + std::strerror(e));
        }
        // Checked again on the open file: the path may have been replaced since it was added.
        struct stat st {};
        if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return fail(error, kErrorNotRegularFile, "not a regular file: " + item.path);

        std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), item.name.c_str());
        // The size goes into the header ahead of the data, so the loop below has to deliver
        // exactly this many bytes.
        archive_entry_set_size(entry.get(), st.st_size);
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), st.st_mode & 0777);
        archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, 0);
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK)
            return fail(error, kErrorWriteFailed, std::string("cannot write an entry: ") + errorText(a.get()));

        // Counts down the size taken from fstat: 600 KiB is read as 256, 256 and 88 KiB when no
        // read falls short. Bytes appended to the file meanwhile are left out, and an early end of
        // file is an error.
        off_t remaining = st.st_size;
        while (remaining > 0) {
            ssize_t n = ::read(in.get(), buffer.get(), static_cast<size_t>(std::min<off_t>(remaining, kChunk)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(error, kErrorFileUnreadable, "cannot read " + item.path + " (it may have shrunk)");
            if (archive_write_data(a.get(), buffer.get(), static_cast<size_t>(n)) != n)
                return fail(error, kErrorWriteFailed,
                            std::string("cannot write an entry: ") + errorText(a.get()));
            remaining -= n;
        }
    }
    // Closed explicitly because buffered data and the end of the archive are written here, and the
    // deleter would discard the result.
    if (archive_write_close(a.get()) != ARCHIVE_OK || m_injectedFault == kFaultFinish)
        return fail(error, kErrorFinishFailed, std::string("cannot finish the archive: ") + errorText(a.get()));
    return true;
}

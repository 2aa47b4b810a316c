// platform/Core/TempFiles.h
#pragma once
#include <Core/Error.h>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// An open file descriptor, closed when the holder goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Private temporary files and folders with unpredictable names, made in a watch folder. The folder is opened
// beneath the root with no link followed (WatchFileOpener) and the file made in it, so a link planted as the
// folder or on its way is refused, never written through.
// A template is a name ending in at least six "X" ("com.tamber.systemstability.XXXXXXXX"); the X's are
// replaced by random letters and digits. Files are made with mode 0600, folders with 0700.
class TempFiles {
public:
    struct File {
        std::string watchPath;
        std::string hostPath;
        FileDescriptor fd;   // open for reading and writing
    };

    // In `watchDirectory` (made when missing), a new file named from the template followed by `suffix`.
    static std::optional<File> makeFile(std::string_view watchDirectory, std::string_view nameTemplate,
                                        std::string_view suffix = {}, ErrorPtr* error = nullptr);
    // A new folder; answers its watch path.
    static std::optional<std::string> makeDirectory(std::string_view watchDirectory, std::string_view nameTemplate,
                                                    ErrorPtr* error = nullptr);

    // A new file in the open folder `dirFd` (for code holding a folder opened through WatchFileOpener): its name
    // in that folder and its descriptor. `shownFolder` names the folder in errors.
    struct NamedFile {
        std::string name;
        FileDescriptor fd;
    };
    static std::optional<NamedFile> makeFileAt(int dirFd, std::string_view nameTemplate, std::string_view suffix,
                                               std::string_view shownFolder, ErrorPtr* error = nullptr);

    // The same on host paths (for code that already holds a host folder): beneath the watch root through the
    // resolver, elsewhere (a tool's own folder) as named.
    static std::optional<File> makeHostFile(const std::string& hostDirectory, std::string_view nameTemplate,
                                            std::string_view suffix, ErrorPtr* error = nullptr);
    static std::optional<std::string> makeHostDirectory(const std::string& hostDirectory,
                                                        std::string_view nameTemplate, ErrorPtr* error = nullptr);
};

}

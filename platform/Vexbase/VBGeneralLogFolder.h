// platform/Vexbase/VBGeneralLogFolder.h
#pragma once
#include <Core/Error.h>
#include <Core/TempFiles.h>
#include <memory>
#include <string>
#include <vector>

class VBGeneralLogReader;

// One folder of general logs, opened once: a folder of the watch is opened beneath the watch root with no link
// followed (WatchFileOpener); a host folder outside it (tools, fuzzers) is opened as given, not through a link.
// Its logs are then opened by name inside that folder, so a log that is a link, a FIFO or a folder is refused
// rather than followed or waited on.
class VBGeneralLogFolder {
public:
    explicit VBGeneralLogFolder(const std::string& hostDirectory);

    // Log names, oldest first ("general.log.N" ... "general.log.1", "general.log").
    const std::vector<std::string>& names() const { return m_names; }
    // Set when the folder is there but could not be opened or listed (a missing folder holds no logs).
    const core::ErrorPtr& error() const { return m_error; }

    // A reader of one of names(); nothing (and *error set) when the log cannot be opened.
    std::unique_ptr<VBGeneralLogReader> openLog(const std::string& name, core::ErrorPtr* error = nullptr) const;

    // The rotation number of "general.log.<digits>", 0 for "general.log" itself, -1 for any other name.
    static long rotationNumber(const std::string& name);

private:
    std::string m_path;
    core::FileDescriptor m_fd;
    std::vector<std::string> m_names;
    core::ErrorPtr m_error;
};

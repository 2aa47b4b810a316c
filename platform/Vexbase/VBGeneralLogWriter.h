// platform/Vexbase/VBGeneralLogWriter.h
#pragma once
#include <Core/Date.h>
#include <Core/Error.h>
#include <Core/TempFiles.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes general-log records (VBGeneralLogFormat.h) to a file: fixtures for tests, seeds of a simulated watch,
// generated logs for benchmarks. Writes are buffered; `close` (or the destructor) flushes.
class VBGeneralLogWriter {
public:
    enum class Mode { Truncate, Append };
    static constexpr const char* kErrorDomain = "VBGeneralLogWriter";

    // Opens (creating with mode 0644) a host file. Nothing, and *error set, when it cannot be opened.
    static std::unique_ptr<VBGeneralLogWriter> open(const std::string& hostPath, Mode mode,
                                                    core::ErrorPtr* error = nullptr);
    explicit VBGeneralLogWriter(core::FileDescriptor fd);
    ~VBGeneralLogWriter();

    // The header record with the device's restore and update dates.
    bool writeHeader(core::Date date, std::optional<core::Date> restoreDate, std::optional<core::Date> updateDate);
    // One record: its date, type and own fields (escaped as needed). False for a date that cannot be written,
    // an empty type, or a failed write.
    bool writeRecord(core::Date date, std::string_view type, const std::vector<std::string>& fields);
    // Text as it is, followed by "\n": for fixtures that need a malformed line.
    bool writeRawLine(std::string_view text);

    bool flush();
    bool close();

private:
    bool append(std::string_view text);

    core::FileDescriptor m_fd;
    std::string m_buffer;
    bool m_failed = false;
};

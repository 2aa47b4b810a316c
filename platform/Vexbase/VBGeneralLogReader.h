// platform/Vexbase/VBGeneralLogReader.h
#pragma once
#include <Core/TempFiles.h>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Reads one file line by line through a fixed buffer, so memory stays the same whatever the file's size.
// A line longer than VBGeneralLogFormat::kMaxLineLength is passed over (counted in skippedLongLines) without
// being held. The last line may lack its "\n".
class VBGeneralLogReader {
public:
    static constexpr size_t kBufferSize = 1 << 20;

    // Opened through VBGeneralLogFolder.
    explicit VBGeneralLogReader(core::FileDescriptor fd);

    // The next line without its "\n"; valid until the next call. False at the end or on a read error.
    bool nextLine(std::string_view& line);
    size_t skippedLongLines() const { return m_skippedLongLines; }
    bool hadReadError() const { return m_readError; }
    int readErrorCode() const { return m_readErrorCode; }

private:
    bool fill();

    core::FileDescriptor m_fd;
    std::unique_ptr<char[]> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_readError = false;
    int m_readErrorCode = 0;
    size_t m_skippedLongLines = 0;
};

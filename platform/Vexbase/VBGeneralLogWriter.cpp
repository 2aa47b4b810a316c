/*
 * Formats records and collects them in m_buffer, which goes to the file in large pieces. The
 * record and raw-line calls all end in append, which flushes once enough text has gathered. A
 * failed write sets m_failed for good, and later appends are then refused. Success from a write
 * call may therefore mean only that the text is buffered; the result of flush or close tells
 * whether it was written.
 */
#include <Vexbase/VBGeneralLogWriter.h>

#include <Vexbase/VBDateText.h>
#include <Vexbase/VBGeneralLogFormat.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr size_t kFlushSize = 256 * 1024;
}

std::unique_ptr<VBGeneralLogWriter> VBGeneralLogWriter::open(const std::string& hostPath, Mode mode,
                                                             core::ErrorPtr* error)
{
    // With O_NOFOLLOW the open fails if the last part of the path is a symbolic link.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (mode == Mode::Truncate ? O_TRUNC : O_APPEND);
    int fd = ::open(hostPath.c_str(), flags, 0644);
    if (fd < 0) {
        if (error)
            *error = core::Error::create(kErrorDomain, errno, "cannot open " + hostPath + ": " + std::strerror(errno));
        return nullptr;
    }
    return std::make_unique<VBGeneralLogWriter>(core::FileDescriptor(fd));
}

VBGeneralLogWriter::VBGeneralLogWriter(core::FileDescriptor fd) : m_fd(std::move(fd)) {}

// The result is lost here, so a caller that needs to know of a failed last write calls close
// itself.
VBGeneralLogWriter::~VBGeneralLogWriter() { close(); }

bool VBGeneralLogWriter::writeHeader(core::Date date, std::optional<core::Date> restoreDate,
                                     std::optional<core::Date> updateDate)
{
    auto text = [](std::optional<core::Date> d) {
        std::optional<std::string> s = d ? VBDateText::formatPrecise(*d) : std::nullopt;
        // A missing date becomes an empty field, so the update date stays in field 3 even without
        // a restore date.
        return s ? *s : std::string();
    };
    return writeRecord(date, VBGeneralLogFormat::kHeaderType, {text(restoreDate), text(updateDate)});
}

bool VBGeneralLogWriter::writeRecord(core::Date date, std::string_view type, const std::vector<std::string>& fields)
{
    auto line = VBGeneralLogFormat::formatLine(date, type, fields);
    // A record that cannot be formatted adds nothing to the buffer and does not set m_failed, so
    // later records can still be written.
    return line && append(*line);
}

bool VBGeneralLogWriter::writeRawLine(std::string_view text)
{
    return append(text) && append("\n");
}

bool VBGeneralLogWriter::append(std::string_view text)
{
    if (m_failed || !m_fd.valid())
        return false;
    m_buffer.append(text);
    return m_buffer.size() < kFlushSize || flush();
}

bool VBGeneralLogWriter::flush()
{
    if (!m_fd.valid())
        return false;
    size_t done = 0;
    // write may take only part of the data, so the loop goes on from done until all of it is out.
    while (done < m_buffer.size() && !m_failed) {
        ssize_t n = ::write(m_fd.get(), m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            m_failed = true;
        else
            done += static_cast<size_t>(n);
    }
    // Cleared after a failure too: part of the text may already be in the file, and another try
    // would repeat it.
    m_buffer.clear();
    return !m_failed;
}

bool VBGeneralLogWriter::close()
{
    // A second close, such as the destructor's after an explicit one, only reports the earlier
    // outcome.
    if (!m_fd.valid())
        return !m_failed;
    bool ok = flush();
    m_fd.reset();
    return ok;
}

/*
 * Splits a file into lines inside one fixed buffer. The unread bytes lie between m_begin and
 * m_end; nextLine takes lines from the front and calls fill for more when no "\n" is left among
 * them. fill moves those bytes to the start of the buffer, which is why a line handed out earlier
 * does not outlast the next call.
 */
#include <Vexbase/VBGeneralLogReader.h>

#include <Vexbase/VBGeneralLogFormat.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>

VBGeneralLogReader::VBGeneralLogReader(core::FileDescriptor fd)
    : m_fd(std::move(fd)), m_buffer(std::make_unique<char[]>(kBufferSize))
{
}

bool VBGeneralLogReader::fill()
{
    if (m_eof)
        return false;
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    for (;;) {
        // There is always room here: nextLine keeps at most 65537 unread bytes of the 1048576, or
        // none while discarding. A read of zero bytes would look like the end of the file.
        ssize_t n = ::read(m_fd.get(), m_buffer.get() + m_end, kBufferSize - m_end);
        if (n > 0) {
            m_end += static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_readError = true;
            m_readErrorCode = errno;
        }
        // Set after an error too, so a failed read is not tried again.
        m_eof = true;
        return false;
    }
}

bool VBGeneralLogReader::nextLine(std::string_view& line)
{
    bool discarding = false;   // inside a line that is too long to keep
    for (;;) {
        const char* start = m_buffer.get() + m_begin;
        size_t available = m_end - m_begin;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
        if (newline) {
            size_t length = static_cast<size_t>(newline - start);
            m_begin += length + 1;
            // The extra byte leaves room for a "\r" before the "\n". A line already being
            // discarded was counted when it passed the limit, so it is not counted twice.
            if (discarding || length > VBGeneralLogFormat::kMaxLineLength + 1) {
                if (!discarding)
                    ++m_skippedLongLines;
                discarding = false;
                continue;
            }
            line = std::string_view(start, length);
            return true;
        }
        if (!discarding && available > VBGeneralLogFormat::kMaxLineLength + 1) {
            ++m_skippedLongLines;
            discarding = true;
        }
        if (discarding) {
            // Dropping what was read gives the next read the whole buffer, however long the line
            // is.
            m_begin = m_end = 0;
        }
        if (!fill()) {
            if (discarding || m_end == m_begin)
                return false;
            // The last line of a file without a final "\n".
            line = std::string_view(m_buffer.get() + m_begin, m_end - m_begin);
            m_begin = m_end;
            return true;
        }
    }
}

/*
 * Builds one line per message and hands it to the captures, stderr and the log file, in that
 * order, under one process-wide lock. The process name, the open descriptor and the list of
 * captures are the state that this lock guards. A LogCapture enters the list in its constructor
 * and leaves it in its destructor. Its own mutex is taken while the sinks' lock is held, so code
 * that holds a capture's mutex must not log.
 */
#include <Core/Log.h>

#include <Core/Clock.h>
#include <Core/Date.h>
#include <Core/WatchFileOpener.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Default: return "Default";
    case LogLevel::Info: return "Info";
    case LogLevel::Debug: return "Debug";
    case LogLevel::Error: return "Error";
    }
    // Reached only for a value outside the enumerators, which would otherwise run off the end of
    // the function.
    return "Default";
}

namespace {

constexpr const char* kLogFile = "/var/log/orrin.log";

struct Sinks {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::string processName;
    // The log file, opened on first use and again when the watch root changes.
    std::string filePath;
    int fd = -1;
};

Sinks& sinks()
{
    static Sinks* s = new Sinks;   // outlives every static that may log while it is destroyed
    return *s;
}

std::string defaultProcessName()
{
    char buffer[256];
    int fd = ::open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        if (n > 0) {
            std::string name(buffer, static_cast<size_t>(n));
            // The kernel ends the name with a newline, which would split each log line in two if
            // it stayed.
            while (!name.empty() && (name.back() == '\n' || name.back() == '\0'))
                name.pop_back();
            if (!name.empty())
                return name;
        }
    }
    // Used when the name cannot be opened or read, or when nothing is left after trimming.
    return "orrin";
}

bool debugOnStderr()
{
    // Read again on each call, so the switch can change while the process runs. Only the exact
    // text "1" turns it on; "true" or "01" does not.
    const char* value = std::getenv("ORRIN_LOG_DEBUG");
    return value && std::strcmp(value, "1") == 0;
}

void writeAll(int fd, const std::string& line)
{
    const char* p = line.data();
    size_t left = line.size();
    while (left) {
        ssize_t n = ::write(fd, p, left);
        // An interrupted write has transferred nothing, so the same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // On other failures the rest of the line is dropped without a report, since logging must
        // not fail its caller.
        if (n <= 0)
            return;
        // A write may take only part of the line: if 60 of 100 bytes went out, the next round
        // starts at offset 60 with 40 left.
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Under the sinks' lock. Failure leaves the file closed; the next line tries again. The file stays open while
// the watch root stays the same, so a line costs no path lookup; it is opened beneath the root with no link
// followed.
int logFile(Sinks& s)
{
    // Without a watch root there is no file to write to. A descriptor opened earlier is kept, and
    // is used again if the same root returns.
    auto root = WatchPath::root();
    if (!root)
        return -1;
    if (s.fd >= 0 && s.filePath == *root)
        return s.fd;
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
    s.filePath = *root;
    std::string path(kLogFile);
    // Cutting at the last slash gives "/var/log". The result is not checked, because the open
    // below fails anyway when the folder is missing.
    WatchFileSystem::makeDirectories(path.substr(0, path.rfind('/')));
    // O_APPEND places each write at the current end of the file. release() takes the descriptor
    // out of its owner, which would otherwise close it at the end of this statement; from here on
    // it is closed by the root change above.
    s.fd = WatchFileOpener::open(path, O_WRONLY | O_APPEND | O_CREAT, 0644).release();
    return s.fd;
}
}

const Log& Log::defaultLog()
{
    // The empty subsystem makes writeText leave out the "subsystem:" part, so these lines read
    // "default: text".
    static const Log log(kDefaultCategory, "");
    return log;
}

void Log::setProcessName(std::string name)
{
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    s.processName = std::move(name);
}

void Log::writeFormatted(LogLevel level, std::string_view fmt, const FormatArg* args, size_t count) const
{
    std::string text;
    formatArgsAppend(text, fmt, args, count);
    writeText(level, text);
}

void Log::writeText(LogLevel level, std::string_view text) const
{
    std::string line = Date::fromTimeIntervalSince1970(Clock::current()->now()).iso8601();
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    // The default name is looked up once and then kept. Setting an empty name brings the lookup
    // back on the next message.
    if (s.processName.empty())
        s.processName = defaultProcessName();
    line += ' ';
    line += s.processName;
    line += '[';
    line += std::to_string(::getpid());
    line += "] ";
    line += logLevelName(level);
    line += ' ';
    if (!m_subsystem.empty()) {
        line += m_subsystem;
        line += ':';
    }
    line += m_category == kDefaultCategory ? std::string("default") : std::to_string(m_category);
    line += ": ";
    line += text;
    line += '\n';

    // Captures get the bare text without the line's prefix, and debug messages too, whatever the
    // stderr switch says.
    for (LogCapture* capture : s.captures)
        capture->add({m_subsystem, m_category, level, std::string(text)});
    if (level != LogLevel::Debug || debugOnStderr())
        writeAll(STDERR_FILENO, line);
    int fd = logFile(s);
    if (fd >= 0)
        writeAll(fd, line);
}

LogCapture::LogCapture()
{
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture()
{
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    // Delivery to captures happens under this same lock, so once it is released here no logging
    // thread can still be calling add on this object.
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::add(Entry entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

std::vector<LogCapture::Entry> LogCapture::entries() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so the caller can walk it while other threads go on
    // logging.
    return m_entries;
}

std::vector<std::string> LogCapture::texts() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& e : m_entries)
        out.push_back(e.text);
    return out;
}

bool LogCapture::contains(std::string_view fragment) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.text.find(fragment) != std::string::npos; });
}

void LogCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}

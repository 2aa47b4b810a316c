// platform/Core/Log.h
#pragma once
#include <Core/Format.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class LogLevel { Default, Info, Debug, Error };
const char* logLevelName(LogLevel);   // "Default", "Info", "Debug", "Error"

// A log handle: a subsystem name and a small integer category. Every message becomes one line
//   "<ISO time> <process>[<pid>] <Level> <subsystem>:<category>: <text>"
// on stderr (debug lines only when ORRIN_LOG_DEBUG=1) and appended to the watch file "/var/log/orrin.log".
// Writing to the file is best-effort and never fails the caller. Handles are cheap values; any thread may log.
class Log {
public:
    static constexpr int kDefaultCategory = -1;   // the default log, shown as "default"

    explicit Log(int category, std::string subsystem = "com.tamber.Diagnostics")
        : m_category(category), m_subsystem(std::move(subsystem))
    {
    }
    static const Log& defaultLog();

    int category() const { return m_category; }
    const std::string& subsystem() const { return m_subsystem; }

    template <typename... Args>
    void log(std::string_view fmt, Args&&... args) const
    {
        write(LogLevel::Default, fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void info(std::string_view fmt, Args&&... args) const
    {
        write(LogLevel::Info, fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void debug(std::string_view fmt, Args&&... args) const
    {
        write(LogLevel::Debug, fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void error(std::string_view fmt, Args&&... args) const
    {
        write(LogLevel::Error, fmt, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void write(LogLevel level, std::string_view fmt, Args&&... args) const
    {
        if constexpr (sizeof...(Args) == 0) {
            writeFormatted(level, fmt, nullptr, 0);
        } else {
            const FormatArg list[] = {FormatArg(std::forward<Args>(args))...};
            writeFormatted(level, fmt, list, sizeof...(Args));
        }
    }
    void writeFormatted(LogLevel level, std::string_view fmt, const FormatArg* args, size_t count) const;
    void writeText(LogLevel level, std::string_view text) const;   // the text as is, never as a format

    // The process name in each line (the executable's name by default).
    static void setProcessName(std::string name);

private:
    int m_category;
    std::string m_subsystem;
};

// Collects every message logged in this process while it lives (any thread), for tests. Captures may nest;
// each one sees every message.
class LogCapture {
public:
    struct Entry {
        std::string subsystem;
        int category;
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries() const;
    std::vector<std::string> texts() const;
    bool contains(std::string_view fragment) const;   // some message holds the fragment
    void clear();

    void add(Entry entry);   // called by the logging path

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}

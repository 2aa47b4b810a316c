// sim/orrin/ChildProcess.h
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrin {

// How a child ended.
struct ProcessExit {
    bool exited = false;   // a normal exit with `code`; otherwise killed by `signal`
    int code = 0;
    int signal = 0;

    bool succeeded() const { return exited && code == 0; }
    std::string description() const;   // "exited with code 3", "killed by signal 11 (Segmentation fault)"
};

// One program the command started: in a process group of its own (so that a stop reaches whatever it started
// in turn), with default signal handling, stdin from /dev/null and stdout and stderr appended to a log file.
// The owner reaps it (`poll` or `wait`); the destructor kills and reaps one still running.
class ChildProcess {
public:
    struct Launch {
        std::string name;                                  // for messages
        std::string executable;
        std::vector<std::string> arguments;                // after the program name
        std::map<std::string, std::string> environment;    // added to ours, winning over it
        std::string logPath;                               // empty: inherit our stdout and stderr
    };

    static std::unique_ptr<ChildProcess> spawn(const Launch& launch, std::string* error);

    ChildProcess(std::string name, pid_t pid) : m_name(std::move(name)), m_pid(pid) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    const std::string& name() const { return m_name; }
    pid_t pid() const { return m_pid; }

    // The exit once it ended (reaping it), else absent. Later calls answer the same exit.
    std::optional<ProcessExit> poll();
    // Blocks until it ended.
    ProcessExit wait();
    bool hasEnded() const { return m_exit.has_value(); }
    const std::optional<ProcessExit>& exit() const { return m_exit; }

    // Whether the child (still running) is stopped: by a stop signal, or held by a tracer.
    bool isStopped() const;

    // Sends the signal to the child's whole process group (also once the child itself is gone, for what it
    // left behind). Answers whether any process got it.
    bool signalGroup(int signal) const;

private:
    std::string m_name;
    pid_t m_pid;
    std::optional<ProcessExit> m_exit;
};

}

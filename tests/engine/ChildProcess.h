// tests/engine/ChildProcess.h
#pragma once
// A program of the build run as a child process for a test: started with a pipe on its standard output,
// waited for until it prints its ready line, and ended by SIGTERM (by its own process id) when the object goes.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // A program of the build: under $ORRIN_BUILD_DIR, else beside the test's own folder ("<build>/tests").
    static std::string buildProgram(const std::string& name)
    {
        if (const char* dir = std::getenv("ORRIN_BUILD_DIR"))
            return std::string(dir) + "/bin/" + name;
        char self[4096];
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("./x");
        std::string folder = path.substr(0, path.rfind('/'));
        return folder.substr(0, folder.rfind('/')) + "/bin/" + name;
    }

    ChildProcess(const std::string& path, std::vector<std::string> arguments)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (auto& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_stdout = out[0];
    }
    ~ChildProcess()
    {
        terminate();
        if (m_stdout >= 0)
            ::close(m_stdout);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // Reads standard output until a line equal to `line` (bounded, real time: a safety time-out only).
    bool waitForLine(const std::string& line, int timeoutMs = 20000)
    {
        std::string buffer;
        while (m_pid > 0) {
            pollfd p{m_stdout, POLLIN, 0};
            int ready = ::poll(&p, 1, timeoutMs);
            if (ready <= 0)
                return false;
            char c;
            ssize_t n = ::read(m_stdout, &c, 1);
            if (n <= 0)
                return false;
            if (c == '\n') {
                if (buffer == line)
                    return true;
                buffer.clear();
            } else {
                buffer += c;
            }
        }
        return false;
    }

    // Ends the child and reaps it; its exit status (-1 when it was not running).
    int terminate()
    {
        if (m_pid <= 0)
            return -1;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }
    bool isRunning()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        return ::waitpid(m_pid, &status, WNOHANG) == 0;
    }

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
};

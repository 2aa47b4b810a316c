// tests/watchd/ClientProcess.h
#pragma once
// A program of the build run as a child for a test, with pipes on its standard input and output: the test
// writes commands and reads the lines it answers (a safety time-out only; the lines come at once).
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class ClientProcess {
public:
    static std::string buildProgram(const std::string& name)
    {
        const char* dir = std::getenv("ORRIN_BUILD_DIR");
        return std::string(dir ? dir : ".") + "/bin/" + name;
    }

    ClientProcess(const std::string& path, std::vector<std::string> arguments, std::vector<std::string> environment = {})
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (auto& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Ours, with the given NAME=VALUE entries replacing those of the same name.
        std::vector<std::string> env = environment;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            bool replaced = false;
            for (auto& given : environment)
                replaced |= entry.compare(0, entry.find('='), given, 0, given.find('=')) == 0 &&
                            entry.find('=') == given.find('=');
            if (!replaced)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    ~ClientProcess()
    {
        kill(SIGTERM);
        if (m_stdin >= 0)
            ::close(m_stdin);
        if (m_stdout >= 0)
            ::close(m_stdout);
    }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    pid_t pid() const { return m_pid; }

    void send(const std::string& line)
    {
        std::string l = line + "\n";
        if (m_stdin >= 0 && ::write(m_stdin, l.data(), l.size()) < 0) {
            // A child that is gone reads nothing: the next readLine says so.
        }
    }
    // The next line, or absent after `timeoutMs` or at the end of the output.
    std::optional<std::string> readLine(int timeoutMs = 5000)
    {
        std::string line;
        for (;;) {
            pollfd p{m_stdout, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return std::nullopt;
            char c;
            if (::read(m_stdout, &c, 1) <= 0)
                return std::nullopt;
            if (c == '\n')
                return line;
            line += c;
        }
    }
    // Sends a command and reads lines until one starts with `prefix` (others, such as deliveries, are kept).
    std::optional<std::string> ask(const std::string& command, const std::string& prefix)
    {
        send(command);
        return waitFor(prefix);
    }
    std::optional<std::string> waitFor(const std::string& prefix, int timeoutMs = 5000)
    {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->rfind(prefix, 0) == 0) {
                auto line = *it;
                m_kept.erase(it);
                return line;
            }
        while (auto line = readLine(timeoutMs)) {
            if (line->rfind(prefix, 0) == 0)
                return line;
            m_kept.push_back(*line);
        }
        return std::nullopt;
    }
    // Lines received so far that start with `prefix` (waiting `settleMs` for more).
    std::vector<std::string> collect(const std::string& prefix, int settleMs = 200)
    {
        while (auto line = readLine(settleMs))
            m_kept.push_back(*line);
        std::vector<std::string> found, rest;
        for (auto& l : m_kept)
            (l.rfind(prefix, 0) == 0 ? found : rest).push_back(l);
        m_kept = rest;
        return found;
    }

    int kill(int signal)
    {
        if (m_pid <= 0)
            return -1;
        ::kill(m_pid, signal);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::vector<std::string> m_kept;
};

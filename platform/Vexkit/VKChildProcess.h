// platform/Vexkit/VKChildProcess.h
#pragma once
#include <Core/Error.h>
#include <Core/TempFiles.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

// An extension's process: started with posix_spawn as the leader of a session of its own, its end of a socket
// pair as descriptor 3 (every other descriptor of ours is close-on-exec). The owner must reap it with `wait`
// (after `kill` when it has to go), so that no zombie is left. Whatever it started ends with it: `wait` kills
// its process group and the helpers it left behind (VKDescendants) before it reaps the extension.
class VKChildProcess {
public:
    static constexpr int kChildSocketFD = 3;
    static constexpr const char* kSocketEnvironmentName = "VK_SOCKET_FD";

    struct Exit {
        bool exited = false;   // normal exit with `code`, else killed by `signal`
        int code = 0;
        int signal = 0;
        std::string description() const;
    };

    // Starts the executable with the process's environment plus `environment` (which wins over it; names
    // holding "=" or empty are refused). Answers the process and our end of the socket pair.
    static std::unique_ptr<VKChildProcess> spawn(const std::string& executable,
                                                 const std::map<std::string, std::string>& environment,
                                                 core::FileDescriptor& hostEnd, core::ErrorPtr* error);

    VKChildProcess(pid_t pid, uint64_t startTime, core::FileDescriptor exitDescriptor)
        : m_pid(pid), m_startTime(startTime), m_exitDescriptor(std::move(exitDescriptor))
    {
    }
    ~VKChildProcess();

    pid_t pid() const { return m_pid; }
    // A descriptor that becomes readable when the process ends (before it is reaped), for a reader that waits
    // on it beside others; -1 where the system offers none.
    int exitDescriptor() const { return m_exitDescriptor.get(); }
    // SIGKILL to its whole process group, unless it has been reaped already.
    void kill();
    // Blocks until the process has ended, ends what it left behind and reaps it; other callers, at the same
    // time or later, wait for that and answer the same.
    Exit wait();

private:
    pid_t m_pid;
    uint64_t m_startTime;
    core::FileDescriptor m_exitDescriptor;
    std::mutex m_mutex;
    std::condition_variable m_reapedChanged;
    bool m_reaping = false;
    std::atomic<bool> m_reaped{false};
    Exit m_exit;
};

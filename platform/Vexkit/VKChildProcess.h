// platform/Vexkit/VKChildProcess.h
#pragma once
#include <Core/Error.h>
#include <Core/TempFiles.h>
#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

// An extension's process: started with posix_spawn, its end of a socket pair as descriptor 3 (every other
// descriptor of ours is close-on-exec). The owner must reap it once with `wait` (after `kill` when it has to
// go), so that no zombie is left.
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

    explicit VKChildProcess(pid_t pid) : m_pid(pid) {}
    ~VKChildProcess();

    pid_t pid() const { return m_pid; }
    // SIGKILL, unless it has been reaped already.
    void kill();
    // Blocks until the process has ended and reaps it; later calls answer the same.
    Exit wait();

private:
    pid_t m_pid;
    std::mutex m_mutex;
    std::atomic<bool> m_reaped{false};
    Exit m_exit;
};

// platform/Vexkit/VKRunningDiagnostic.h
#pragma once
#include <Core/Thread.h>
#include <Vexkit/VKChannel.h>
#include <Vexkit/VKChildProcess.h>
#include <Vexkit/VKHost.h>
#include <memory>
#include <optional>

// One begun test on the host's side: the extension's process, its channel, the reader thread, and what the
// host has learnt so far. Everything but the reader runs on the host's queue. The reader waits for messages and
// for the process's end at once, whatever the socket does (a helper may hold it open): once the process and
// what it left are gone, it gets what was sent and then the end of the channel. (Where the system cannot
// tell the end through a descriptor, a reaper thread waits for the process instead.)
//
// States: started (process spawned, inputs sent) -> acknowledged (the extension took its inputs) -> finished
// (a result came) -> ended (the extension said it ended with a result, or the process was reaped; the
// completion is called once, then the object goes). Once it goes, the process is ended and reaped, and what it
// left is ended, on the host's queue before anything else runs there: a result comes as soon as the extension
// has ended its test, without waiting for its process to finish exiting.
class VKRunningDiagnostic : public std::enable_shared_from_this<VKRunningDiagnostic> {
public:
    VKRunningDiagnostic(int64_t identifier, VKHost::Completion completion, VKHost::Limits limits,
                        std::weak_ptr<VKHost> host);
    ~VKRunningDiagnostic();

    // Spawns the process and sends the inputs; false (with *error) when the process cannot be started.
    bool launch(const std::string& executable, const std::map<std::string, std::string>& environment,
                const core::Dictionary& inputs, core::ErrorPtr* error);

    int64_t identifier() const { return m_identifier; }
    int pid() const { return m_process ? m_process->pid() : -1; }
    void cancel();
    // Called when the host goes: kill, reap and complete with VKErrorCancelled.
    void abandon();

private:
    enum class KillReason { None, NotResponding, Cancelled, Protocol };

    void handle(const std::string& type, const core::Dictionary& message);
    void channelClosed();
    void ended(VKChildProcess::Exit exit);
    void armWatchdog();
    void watchdog();
    void killFor(KillReason reason, const std::string& why);
    void complete(std::shared_ptr<VKResult> result, core::ErrorPtr error);
    std::shared_ptr<VKResult> checkedResult(const std::shared_ptr<VKResult>& result) const;

    const int64_t m_identifier;
    VKHost::Completion m_completion;
    const VKHost::Limits m_limits;
    std::weak_ptr<VKHost> m_host;
    std::shared_ptr<core::DispatchQueue> m_queue;

    std::shared_ptr<VKChildProcess> m_process;
    std::shared_ptr<VKChannel> m_channel;
    std::shared_ptr<core::Thread> m_reader;
    std::shared_ptr<core::Thread> m_reaper;

    double m_startTime = 0;
    double m_lastMessage = 0;
    std::optional<double> m_cancelTime;
    std::optional<double> m_closeTime;
    bool m_acknowledged = false;
    bool m_invalidInputs = false;
    bool m_completed = false;
    KillReason m_killReason = KillReason::None;
    std::string m_killText;
    std::shared_ptr<VKResult> m_result;
};

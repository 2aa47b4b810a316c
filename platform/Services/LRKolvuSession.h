// platform/Services/LRKolvuSession.h
#pragma once
#include <Core/Value.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LRKolvuSession;

class LRKolvuSessionDelegate {
public:
    virtual ~LRKolvuSessionDelegate() = default;
    virtual void kolvuSessionDidReceiveOutput(LRKolvuSession& session, const std::string& output) = 0;
    virtual void kolvuSessionDidComplete(LRKolvuSession& session) = 0;
};

// A system trace recording with the trace tool's options. Start and stop report the tool's output and, once the
// trace is written, its completion to the delegate (held weakly) on the main queue. The completion alert is
// the tool's own screen; the simulated watch records it and answers its completion on a global queue.
class LRKolvuSession : public std::enable_shared_from_this<LRKolvuSession> {
public:
    enum class State { Idle, Running, Stopping, Completed };

    static std::shared_ptr<LRKolvuSession> initWithTraceOptions(std::vector<std::string> options);

    const std::vector<std::string>& options() const { return m_options; }
    std::shared_ptr<LRKolvuSessionDelegate> delegate() const;
    void setDelegate(std::weak_ptr<LRKolvuSessionDelegate> delegate);
    State state() const;

    void startTrace();
    void stopTrace();
    void displayTraceCompletedAlertWithSessionInfo(const core::Dictionary& info, std::function<void()> completion);
    unsigned completedAlertCount() const;

    explicit LRKolvuSession(std::vector<std::string> options) : m_options(std::move(options)) {}

private:
    void report(std::function<void(LRKolvuSessionDelegate&, LRKolvuSession&)> call);

    std::vector<std::string> m_options;
    mutable std::mutex m_mutex;
    std::weak_ptr<LRKolvuSessionDelegate> m_delegate;
    State m_state = State::Idle;
    unsigned m_alerts = 0;
};

/*
 * Simulates a trace session as a small state machine whose output goes to a weakly held delegate.
 * Starting and stopping change the state at once under the mutex, then queue their messages on the
 * main queue. No trace is recorded; the text is made up here.
 */
#include <Core/DispatchQueue.h>
#include <Services/LRKolvuSession.h>

std::shared_ptr<LRKolvuSession> LRKolvuSession::initWithTraceOptions(std::vector<std::string> options)
{
    return std::make_shared<LRKolvuSession>(std::move(options));
}

std::shared_ptr<LRKolvuSessionDelegate> LRKolvuSession::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void LRKolvuSession::setDelegate(std::weak_ptr<LRKolvuSessionDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

LRKolvuSession::State LRKolvuSession::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

// The block keeps the session alive until it has run. The delegate is looked up at that moment, so
// one replaced or released in the meantime gets nothing.
void LRKolvuSession::report(std::function<void(LRKolvuSessionDelegate&, LRKolvuSession&)> call)
{
    auto self = shared_from_this();
    core::DispatchQueue::main()->async([self, call = std::move(call)] {
        if (auto delegate = self->delegate())
            call(*delegate, *self);
    });
}

void LRKolvuSession::startTrace()
{
    {
        std::lock_guard lock(m_mutex);
        // A second start while running is ignored and reports nothing.
        if (m_state == State::Running)
            return;
        m_state = State::Running;
    }
    std::string options;
    // Each option brings its own leading space, so options a and b end the message with "options:
    // a b".
    for (const auto& option : m_options)
        options += " " + option;
    report([options](LRKolvuSessionDelegate& d, LRKolvuSession& s) {
        d.kolvuSessionDidReceiveOutput(s, "Recording trace with options:" + options);
    });
}

void LRKolvuSession::stopTrace()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::Running)
            return;
        m_state = State::Stopping;
    }
    report([](LRKolvuSessionDelegate& d, LRKolvuSession& s) {
        d.kolvuSessionDidReceiveOutput(s, "Trace stopped.");
        {
            // Completed is set before the delegate is told, and the lock is released first because
            // state() takes the same mutex.
            std::lock_guard lock(s.m_mutex);
            s.m_state = State::Completed;
        }
        d.kolvuSessionDidComplete(s);
    });
}

void LRKolvuSession::displayTraceCompletedAlertWithSessionInfo(const core::Dictionary& info,
                                                               std::function<void()> completion)
{
    (void)info;
    {
        std::lock_guard lock(m_mutex);
        ++m_alerts;
    }
    // The alert is already counted when the completion runs.
    if (completion)
        core::DispatchQueue::global()->async(std::move(completion));
}

unsigned LRKolvuSession::completedAlertCount() const
{
    std::lock_guard lock(m_mutex);
    return m_alerts;
}

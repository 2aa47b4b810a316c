// platform/Vexkit/testing/VKTestOutcome.h
#pragma once
#include <Core/Error.h>
#include <Vexkit/VKHost.h>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vexkit_testing {

// Collects the completions of one begun test.
class Outcome {
public:
    // The callback holds a bare pointer to this object, which must therefore outlive the test it
    // was given to. A further call overwrites result and error and raises the count, so a test can
    // tell that a completion came twice.
    VKHost::Completion completion()
    {
        return [this](std::shared_ptr<VKResult> result, core::ErrorPtr error) {
            std::lock_guard lock(m_mutex);
            ++m_calls;
            m_result = std::move(result);
            m_error = std::move(error);
            m_changed.notify_all();
        };
    }
    // Waits (a generous real safety time-out) for the first completion.
    bool wait(double seconds = 60)
    {
        std::unique_lock lock(m_mutex);
        // Testing the count rather than the wake-up alone means a completion that came before the
        // wait is not missed. Returns false on time-out.
        return m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_calls > 0; });
    }
    int calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::shared_ptr<VKResult> result() const
    {
        std::lock_guard lock(m_mutex);
        return m_result;
    }
    // Gives 0 both before any completion and after one without an error, so wait first.
    int64_t errorCode() const
    {
        std::lock_guard lock(m_mutex);
        return m_error ? m_error->code() : 0;
    }
    std::string errorDomain() const
    {
        std::lock_guard lock(m_mutex);
        return m_error ? m_error->domain() : "";
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_calls = 0;
    std::shared_ptr<VKResult> m_result;
    core::ErrorPtr m_error;
};

}

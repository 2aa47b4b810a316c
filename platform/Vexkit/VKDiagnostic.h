// platform/Vexkit/VKDiagnostic.h
#pragma once
#include <Vexkit/VKDiagnosticInputs.h>
#include <Vexkit/VKResponder.h>
#include <Vexkit/VKResult.h>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// What both test bases share: the three calls of the runtime, the result, cancellation and the end.
//
// Life cycle, driven by the extension runtime (VKExtensionMain.h):
//   inputs validated -> setupWithInputs(inputs, responder) -> start() -> ... -> setFinished(true) -> teardown()
// start is not called when the test already finished in setup. After start returns, the runtime keeps the
// calling thread's run loop turning until the test finishes (timers and callbacks end tests later), then calls
// teardown on the same thread. A test never calls the base's setup, start or teardown.
class VKDiagnostic {
public:
    virtual ~VKDiagnostic() = default;

    virtual void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder)
    {
        (void)inputs;
        (void)responder;
    }
    virtual void start() {}
    virtual void teardown() {}

    const std::shared_ptr<VKResult>& result() const { return m_result; }
    // Set once the host asked the test to stop; a cancelled check stores no status.
    bool isCancelled() const { return m_cancelled.load(); }
    // YES ends the test: the host takes the result as it is now. Any thread; later calls change nothing.
    void setFinished(bool finished);
    bool isFinished() const { return m_finished.load(); }

    // For the runtime.
    virtual bool vk_runsOnMainThread() const { return false; }
    virtual void vk_present() {}   // before setup: the screen exists, hidden
    virtual void vk_show() {}      // once start has returned, unless the test ended by then
    // Whether the test has ended, its finish perhaps still to come (a test that leaves its last screen up for a
    // moment); by default, whether it finished. A test that ended in set-up is neither started nor shown.
    virtual bool vk_hasEnded() const { return isFinished(); }
    virtual void vk_layout() {}    // a layout pass of what is shown: after each slice of the run loop
    virtual void vk_dismiss() {}
    void vk_setFinishHandler(std::function<void(const std::shared_ptr<VKResult>&)> handler);
    void vk_cancel() { m_cancelled.store(true); }

private:
    std::shared_ptr<VKResult> m_result = VKResult::create();
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
    std::mutex m_mutex;
    std::function<void(const std::shared_ptr<VKResult>&)> m_finishHandler;
};

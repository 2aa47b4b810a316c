// A check used by the framework's own tests: it writes each call the runtime makes of it, one per line and in
// the order made, to the watch file /tmp/vexkit-calls.txt. Each inputs dictionary may say {"ok": false} to be
// refused; the parameters' "mode" says how the test ends.
#include <Core/RunLoop.h>
#include <Core/WatchPath.h>
#include <Vexkit/VKDiagnosticController.h>
#include <Vexkit/VKExtensionMain.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Opens, appends and closes the file for each call, so a line is already written when the next
// call is made and stays there if the process is then killed. When there is no host path or the
// file cannot be opened, the call goes unrecorded and the test carries on.
void note(const std::string& call)
{
    auto path = core::WatchPath::hostPath("/tmp/vexkit-calls.txt");
    if (!path)
        return;
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The newline joins the text before the write, so call and line end go out together in one
    // append.
    const std::string line = call + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        ::perror("vexkit-calls");
    ::close(fd);
}

bool accepted(const core::Dictionary& inputs)
{
    const core::Value* ok = inputs.find("ok");
    // Only an "ok" that is present and reads as false refuses the inputs; a dictionary without the
    // key is accepted.
    return !ok || ok->boolValue();
}

class CallOrderInputs final : public VKDiagnosticInputs {
public:
    bool validateAndInitializePredicates(const core::Dictionary& predicates) override
    {
        // Noted before the check, so a refused call is recorded too.
        note("predicates");
        return accepted(predicates);
    }
    bool validateAndInitializeSpecifications(const core::Dictionary& specifications) override
    {
        note("specifications");
        return accepted(specifications);
    }
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override
    {
        note("parameters");
        const core::Value* mode = parameters.find("mode");
        // A missing mode, or one that is not a string, counts as "pass".
        m_mode = mode && mode->ifString() ? *mode->ifString() : "pass";
        return accepted(parameters);
    }
    const std::string& mode() const { return m_mode; }

private:
    std::string m_mode;
};

class CallOrderController final : public VKDiagnosticController {
public:
    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder>) override
    {
        note("setup");
        m_mode = std::dynamic_pointer_cast<CallOrderInputs>(inputs)->mode();
        // Finishes before start is called; should start be called all the same, its "start" line
        // shows it, and no branch there matches this mode.
        if (m_mode == "finishInSetup") {
            result()->setStatusCode(0);
            setFinished(true);
        }
    }
    void start() override
    {
        note("start");
        if (m_mode == "pass") {
            result()->setStatusCode(0);
            setFinished(true);
        } else if (m_mode == "untilCancelled") {
            watchForCancel();
        }
        // "ignoresCancel": never finishes.
    }
    void teardown() override { note("teardown"); }

private:
    void watchForCancel()
    {
        // Looks once directly from start, then every 10 ms from the run loop, so start itself
        // returns at once. The return ends the polling, which keeps "cancelled" to one line; no
        // status code is stored.
        if (isCancelled()) {
            note("cancelled");
            setFinished(true);
            return;
        }
        core::RunLoop::current()->performAfter(0.01, [this] { watchForCancel(); });
    }

    std::string m_mode;
};

}

VK_EXTENSION_MAIN(CallOrderController, CallOrderInputs)

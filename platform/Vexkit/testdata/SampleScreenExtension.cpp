// A test with a screen, used by the framework's own tests.
#include <Core/RunLoop.h>
#include <UI/View.h>
#include <UI/Window.h>
#include <Vexkit/VKDiagnosticViewController.h>
#include <Vexkit/VKExtensionMain.h>

namespace {

class SampleScreenController final : public VKDiagnosticViewController {
public:
    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs>, std::shared_ptr<VKResponder>) override
    {
        m_setupOnMain = core::isMainThread();
    }
    void start() override
    {
        bool shown = view()->window() != nullptr && view()->window()->isVisible();
        result()->setData(core::Dictionary{{"setupOnMainThread", m_setupOnMain},
                                           {"startOnMainThread", core::isMainThread()},
                                           {"viewShown", shown}});
        result()->setStatusCode(1);
        // Ends from a main run-loop timer, as interactive tests do.
        core::RunLoop::main()->performAfter(0.01, [this] { setFinished(true); });
    }
    void teardown() override { m_setupOnMain = false; }

private:
    bool m_setupOnMain = false;
};

}

VK_EXTENSION_MAIN(SampleScreenController, VKNoInputs)

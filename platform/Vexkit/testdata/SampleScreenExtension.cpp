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
        bool startOnMain = core::isMainThread();
        bool shownInStart = view()->window() != nullptr && view()->window()->isVisible();
        // Ends from a main run-loop timer, as interactive tests do; by then start has returned and the
        // window is shown.
        core::RunLoop::main()->performAfter(0.01, [this, startOnMain, shownInStart] {
            bool shown = view()->window() != nullptr && view()->window()->isVisible();
            result()->setData(core::Dictionary{{"setupOnMainThread", m_setupOnMain},
                                               {"startOnMainThread", startOnMain},
                                               {"viewShownInStart", shownInStart},
                                               {"viewShown", shown}});
            result()->setStatusCode(1);
            setFinished(true);
        });
    }
    void teardown() override { m_setupOnMain = false; }

private:
    bool m_setupOnMain = false;
};

}

VK_EXTENSION_MAIN(SampleScreenController, VKNoInputs)

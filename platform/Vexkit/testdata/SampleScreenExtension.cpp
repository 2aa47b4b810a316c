// A test with a screen, used by the framework's own tests.
#include <Core/RunLoop.h>
#include <UI/View.h>
#include <UI/Window.h>
#include <Vexkit/VKDiagnosticViewController.h>
#include <Vexkit/VKExtensionMain.h>

namespace {

// {"endInSetup": true} makes the test end in set-up.
class EndInSetupInputs final : public VKDiagnosticInputs {
public:
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override
    {
        const core::Value* v = parameters.find("endInSetup");
        endInSetup = v && v->isBoolean() && v->boolValue();
        return true;
    }
    bool endInSetup = false;
};

class SampleScreenController final : public VKDiagnosticViewController {
public:
    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder>) override
    {
        m_setupOnMain = core::isMainThread();
        auto* parameters = dynamic_cast<EndInSetupInputs*>(inputs.get());
        if (parameters && parameters->endInSetup) {
            // Ends here and finishes a moment later, leaving its last screen up: never started, never shown.
            m_ended = true;
            core::RunLoop::main()->performAfter(0.2, [this] {
                result()->setData(core::Dictionary{{"started", m_started}, {"appeared", m_appeared}});
                result()->setStatusCode(-5);
                setFinished(true);
            });
        }
    }
    bool vk_hasEnded() const override { return m_ended || isFinished(); }
    void viewWillAppear(bool animated) override
    {
        VKDiagnosticViewController::viewWillAppear(animated);
        m_appeared = true;
    }
    void start() override
    {
        m_started = true;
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
    bool m_ended = false;
    bool m_started = false;
    bool m_appeared = false;
};

}

VK_EXTENSION_MAIN(SampleScreenController, EndInSetupInputs)

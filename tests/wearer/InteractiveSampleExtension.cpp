// A small interactive test for the wearer's own tests (not installed with the product): it passes only when
// the wearer taps its button and then turns the crown a full turn up, within its time-out.
//   inputs: parameters {"timeout": seconds (default 10)}, specifications {"fullRotationStepCount": steps (360)}
//   status: 0 tapped and turned; 1 the wearer did something, not both in time; 2 nothing at all
//   data:   {"tapped": bool, "crownSteps": steps counted up}
// With test automation on it posts the event "ButtonAppeared" with the button's centre {"x", "y"}.
#include <Core/DispatchQueue.h>
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <Hardware/HIDEventSystemClient.h>
#include <UI/Button.h>
#include <UI/Font.h>
#include <UI/Label.h>
#include <UI/Window.h>
#include <Vexbase/VBTestAutomation.h>
#include <Vexkit/VKDiagnosticViewController.h>
#include <Vexkit/VKExtensionMain.h>

namespace {

// Absent keys keep the defaults below; a value of the wrong type or out of range makes the
// validation return false and leaves its field unchanged.
class InteractiveSampleInputs final : public VKDiagnosticInputs {
public:
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override
    {
        if (auto t = parameters.get("timeout")) {
            // Written as !(value > 0) so that NaN is refused along with zero and negatives. 600
            // itself is accepted.
            if (!t->isNumber() || !(t->doubleValue() > 0) || t->doubleValue() > 600)
                return false;
            timeout = t->doubleValue();
        }
        return true;
    }
    bool validateAndInitializeSpecifications(const core::Dictionary& specifications) override
    {
        if (auto s = specifications.get("fullRotationStepCount")) {
            if (!s->isInteger() || s->integerValue() < 1 || s->integerValue() > 100000)
                return false;
            fullRotationStepCount = s->integerValue();
        }
        return true;
    }
    double timeout = 10;
    int64_t fullRotationStepCount = 360;
};

// Setup attaches the crown, start builds the screen and arms the time-out, and the tap, the crown
// steps and the timer all lead to end(), where the first status wins.
class InteractiveSampleViewController final : public VKDiagnosticViewController {
public:
    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder>) override
    {
        // Inputs of another type give null here; the later uses then fall back to 10 seconds and
        // 360 steps.
        m_inputs = std::dynamic_pointer_cast<InteractiveSampleInputs>(inputs);
        m_client = hw::HIDEventSystemClient::create(hw::HIDClientType::Monitor);
        if (!m_client)
            return end(2);
        m_client->setMatching({{"PrimaryUsagePage", 0xFF0B}, {"PrimaryUsage", 1}});
        m_client->scheduleWithDispatchQueue(core::DispatchQueue::create("sample.crown"));
        // The callback holds a raw pointer to this controller, so cleanUp() has to unregister it
        // with the same target before the controller goes.
        m_client->registerEventCallback(&InteractiveSampleViewController::crownEvent, this, nullptr);
    }

    void start() override
    {
        auto root = view();
        root->setBackgroundColor(ui::Color::blackColor());
        m_label = ui::Label::create({10, 30, 164, 40});
        m_label->setText("TAP_THEN_TURN");
        m_label->setTextColor(ui::Color::whiteColor());
        m_label->setFont(ui::Font::systemFont(15));
        root->addSubview(m_label);
        m_button = ui::Button::create(ui::ButtonType::System);
        m_button->setFrame({42, 110, 100, 44});
        m_button->setTitle("TAP_ME", 0);
        // The controller owns the button and the timer, and they own these closures. A strong
        // pointer would form a cycle and keep the controller alive.
        std::weak_ptr<InteractiveSampleViewController> weak =
            std::static_pointer_cast<InteractiveSampleViewController>(shared_from_this());
        m_button->addAction([weak](ui::Control&) {
            if (auto self = weak.lock())
                self->tapped();
        }, ui::ControlEvent::TouchUpInside);
        root->addSubview(m_button);
        if (VBTestAutomation::sharedInstance()->testAutomationEnabled())
            VBTestAutomation::postInteractiveTestEvent("ButtonAppeared", core::Dictionary{{"x", 92.0}, {"y", 132.0}});
        // Fires once. Status 1 needs a tap or at least one counted step; otherwise it is 2.
        m_timeout = core::Timer::scheduled(m_inputs ? m_inputs->timeout : 10, false, [weak](core::Timer&) {
            if (auto self = weak.lock())
                self->end(self->m_tapped || self->m_steps > 0 ? 1 : 2);
        });
    }

    void teardown() override { cleanUp(); }

private:
    static bool crownEvent(void* target, void*, const std::shared_ptr<hw::HIDService>&,
                           const std::shared_ptr<const hw::HIDEvent>& event)
    {
        auto* self = static_cast<InteractiveSampleViewController*>(target);
        if (event->type() != hw::kHIDEventTypeScroll)
            return false;
        // The cast drops any fraction, so 0.9 counts as 0 steps.
        auto steps = static_cast<int64_t>(event->floatValue(hw::hidEventField(hw::kHIDEventTypeScroll, 1)));
        auto strong = std::static_pointer_cast<InteractiveSampleViewController>(self->shared_from_this());
        // Events arrive on the crown's own queue, while the counters and label are used on the
        // main one. The strong pointer keeps the controller alive until the queued call has run.
        core::DispatchQueue::main()->async([strong, steps] { strong->turned(steps); });
        return false;
    }

    void tapped()
    {
        if (m_ended)
            return;
        // A tap alone never ends the test, even with enough steps counted. After 400 steps and
        // then a tap, the next upward step brings the pass.
        m_tapped = true;
        m_label->setText("TURN_THE_CROWN");
    }

    void turned(int64_t steps)
    {
        // Downward steps are ignored, not subtracted from the total.
        if (m_ended || steps <= 0)
            return;
        m_steps += steps;
        // With 360 needed, turns of 200 and 170 pass at 370, and 370 is what the data reports.
        if (m_tapped && m_steps >= (m_inputs ? m_inputs->fullRotationStepCount : 360)) {
            m_label->setText("DONE");
            end(0);
        }
    }

    // Reached from both end() and teardown(); resetting the pointers makes a second call do
    // nothing.
    void cleanUp()
    {
        if (m_timeout) {
            m_timeout->invalidate();
            m_timeout.reset();
        }
        if (m_client) {
            m_client->unregisterEventCallback(this, nullptr);
            m_client->unscheduleFromDispatchQueue();
            m_client.reset();
        }
    }

    void end(int64_t status)
    {
        if (m_ended)
            return;
        m_ended = true;
        cleanUp();
        // The label does not exist yet when setup ends the test for want of an event client.
        if (status == 2 && m_label)
            m_label->setText("NO_INPUT_DETECTED");
        // The result is filled in before the delayed setFinished, so it is complete when the test
        // is reported finished.
        result()->setStatusCode(status);
        result()->setData(core::Dictionary{{"tapped", m_tapped}, {"crownSteps", m_steps}});
        // The last screen stays up a moment, as the interactive tests leave theirs.
        std::weak_ptr<InteractiveSampleViewController> weak =
            std::static_pointer_cast<InteractiveSampleViewController>(shared_from_this());
        core::RunLoop::main()->performAfter(0.3, [weak] {
            if (auto self = weak.lock())
                self->setFinished(true);
        });
    }

    std::shared_ptr<InteractiveSampleInputs> m_inputs;
    std::shared_ptr<hw::HIDEventSystemClient> m_client;
    std::shared_ptr<core::Timer> m_timeout;
    std::shared_ptr<ui::Label> m_label;
    std::shared_ptr<ui::Button> m_button;
    bool m_tapped = false;
    bool m_ended = false;
    int64_t m_steps = 0;
};

}

VK_EXTENSION_MAIN(InteractiveSampleViewController, InteractiveSampleInputs)

/*
 * Carries an interactive test from its timers, delayed steps and alert actions to a single end.
 * Work that runs later checks the atomic ended flag just before it runs, and the first call that
 * ends the test sets that flag, cleans up, stores the result and finishes. At most one timer and
 * one backlight assertion are held, and both are released through cleanUp.
 */
#include <Testery/Common/DAInteractiveTestController.h>

#include <Core/DispatchQueue.h>
#include <Core/RunLoop.h>
#include <Diagnostics/Shared/Views/CWDeviceVariant.h>
#include <UI/ResourceBundle.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexbase/VBTestAutomation.h>
#include <Zestor/ZUICActionSheetItem.h>
#include <Zestor/ZUICAlertSheetController.h>

std::shared_ptr<DAInteractiveTestController> DAInteractiveTestController::sharedSelf()
{
    // Needs a shared_ptr that already owns the controller, so neither this nor anything built on
    // it may be called from a constructor.
    return std::dynamic_pointer_cast<DAInteractiveTestController>(shared_from_this());
}

void DAInteractiveTestController::teardown()
{
    cleanUp();
}

void DAInteractiveTestController::cleanUp()
{
    invalidateTimer();
    releaseBacklightAssertion();
}

void DAInteractiveTestController::releaseBacklightAssertion()
{
    if (m_backlightAssertion) {
        m_backlightAssertion->invalidate();
        m_backlightAssertion.reset();
    }
}

void DAInteractiveTestController::endTestWithStatusCode(int64_t code, core::Dictionary data, double finishDelay)
{
    // exchange returns the old value, so of two racing callers just one sees false and goes on.
    // Setting the flag before the clean-up also stops an override of cleanUp from arming a new
    // timer.
    if (m_ended.exchange(true))
        return;
    cleanUp();
    result()->setStatusCode(code);
    result()->setData(std::move(data));
    if (finishDelay <= 0) {
        setFinished(true);
        return;
    }
    // Held strongly and not wrapped in guarded: the flag is already set here, so a guarded step
    // would be dropped and the test would never finish.
    auto self = sharedSelf();
    core::RunLoop::main()->performAfter(finishDelay, [self] { self->setFinished(true); });
}

bool DAInteractiveTestController::isDeviceCompact()
{
    return CWDeviceVariant::isDeviceCompact();
}

std::string DAInteractiveTestController::localizedString(const std::string& key)
{
    return ui::ResourceBundle::mainBundle()->localizedString(key);
}

bool DAInteractiveTestController::testAutomationEnabled()
{
    return VBTestAutomation::sharedInstance()->testAutomationEnabled();
}

void DAInteractiveTestController::postConfiguration(const core::Dictionary& configuration)
{
    if (testAutomationEnabled())
        VBTestAutomation::postConfiguration(configuration);
}

void DAInteractiveTestController::postInteractiveTestEvent(const std::string& name, const core::Dictionary& info)
{
    if (testAutomationEnabled())
        VBTestAutomation::postInteractiveTestEvent(name, info);
}

const core::Log& DAInteractiveTestController::log()
{
    static const core::Log handle = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    return handle;
}

void DAInteractiveTestController::armTimer(double seconds, Step step, bool repeats)
{
    // Comes before the ended check, so even a late call leaves no timer behind.
    invalidateTimer();
    if (hasEnded())
        return;
    auto run = guarded(std::move(step));
    m_timer = core::Timer::scheduled(seconds, repeats, [run](core::Timer&) { run(); });
}

void DAInteractiveTestController::invalidateTimer()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void DAInteractiveTestController::takeBacklightAssertion(const std::string& reason, double timeoutSeconds)
{
    // A held assertion keeps its own reason and timeout: asking for 3 seconds while one of 10 is
    // held changes nothing.
    if (!m_backlightAssertion)
        renewBacklightAssertion(reason, timeoutSeconds);
}

void DAInteractiveTestController::renewBacklightAssertion(const std::string& reason, double timeoutSeconds)
{
    if (hasEnded())
        return;
    // Invalidated explicitly because another holder of the pointer could keep the old assertion
    // alive after it is replaced here.
    if (m_backlightAssertion)
        m_backlightAssertion->invalidate();
    m_backlightAssertion =
        MRLSBacklightAssertion::initWithReason(reason, kMRLSMainDisplayBacklight, true, false, timeoutSeconds);
}

DAInteractiveTestController::Step DAInteractiveTestController::guarded(Step step)
{
    // A strong pointer would form a cycle, since the controller owns the timer that owns this
    // step.
    std::weak_ptr<DAInteractiveTestController> weak = sharedSelf();
    return [weak, step = std::move(step)] {
        // The locked pointer keeps the controller alive while the step runs, so a step may use a
        // captured this.
        auto self = weak.lock();
        if (self && !self->hasEnded() && step)
            step();
    };
}

void DAInteractiveTestController::performAfter(double delay, Step step)
{
    core::RunLoop::main()->performAfter(delay, guarded(std::move(step)));
}

void DAInteractiveTestController::performOnMain(Step step)
{
    auto self = sharedSelf();
    core::DispatchQueue::main()->async([self, step = std::move(step)] {
        // Checked on the main queue and not when posted, so an end that comes in between still
        // stops the work.
        if (!self->hasEnded() && step)
            step();
    });
}

void DAInteractiveTestController::presentNoInputAlert(Step retry, Step proceed)
{
    if (hasEnded())
        return;
    ZUICActionSheetController::Items actions{
        ZUICActionSheetItem::actionWithTitle(localizedString("RETRY"), ZUICActionSheetItem::kStyleDefault,
                                             std::function<void()>(guarded(std::move(retry)))),
        ZUICActionSheetItem::actionWithTitle(localizedString("CONTINUE"), ZUICActionSheetItem::kStyleDefault,
                                             std::function<void()>(guarded(std::move(proceed)))),
    };
    auto alert = ZUICAlertSheetController::alertSheetControllerWithActions(
        std::move(actions), std::nullopt, localizedString("NO_INPUT_DETECTED"), 0);
    alert->setUseNonWindowPresentation(true);
    presentViewController(alert, true);
}

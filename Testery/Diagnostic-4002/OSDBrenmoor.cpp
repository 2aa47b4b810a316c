/*
 * Turns the library's asynchronous session start into a blocking call with a timeout.
 * startCardEmulationWithTimeout() asks for a session and waits on a semaphore, while
 * handleSession() sets up the echo applet, records the result in a shared Start and signals.
 * Start's mutex settles the race between a late answer and the end of the wait; the object's own
 * mutex guards the two session pointers. A caller follows each start with stopCardEmulation(), and
 * the destructor ends a session that is still stored. The remaining methods read values from the
 * library or pass session callbacks to the weakly held delegate.
 */
#include <Testery/Diagnostic-4002/OSDBrenmoor.h>

#include <Core/Clock.h>
#include <Diagnostics/Shared/Components/DAProxilBinding.h>
#include <Vexbase/DiagnosticLogHandle.h>

namespace {
core::Log nfcLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
}
}

std::shared_ptr<OSDBrenmoor> OSDBrenmoor::create()
{
    // With an empty delegate the session callbacks are only logged.
    return initWithDelegate({});
}

std::shared_ptr<OSDBrenmoor> OSDBrenmoor::initWithDelegate(std::weak_ptr<OSDBrenmoorDelegate> delegate)
{
    // The object must be owned by a shared_ptr, because starting card emulation calls
    // shared_from_this().
    return std::make_shared<OSDBrenmoor>(std::move(delegate));
}

OSDBrenmoor::OSDBrenmoor(std::weak_ptr<OSDBrenmoorDelegate> delegate) : m_delegate(std::move(delegate))
{
    // Loads the library (once per process) and looks its classes up.
    DAProxilBinding::shared().hardwareManagerClass();
}

OSDBrenmoor::~OSDBrenmoor()
{
    // stopCardEmulation() leaves this pointer set, so a session that emulated is ended here even
    // if it was stopped before.
    if (m_contactlessSession)
        m_contactlessSession->endSession();
}

std::shared_ptr<radios::PXContactlessSession> OSDBrenmoor::contactlessSession() const
{
    std::lock_guard lock(m_mutex);
    return m_contactlessSession;
}

void OSDBrenmoor::handleSession(const std::shared_ptr<Start>& start, const std::weak_ptr<OSDBrenmoor>& owner,
                                const std::shared_ptr<radios::PXContactlessSession>& session,
                                const core::ErrorPtr& error)
{
    // Held for the whole setup, so the waiting side cannot give up halfway through it. Where both
    // mutexes are needed, this one is taken before m_mutex.
    std::lock_guard lock(start->mutex);
    // The strong reference keeps the object alive while the session is being set up.
    auto self = owner.lock();
    if (start->waitOver || !self) {
        // Nobody waits for this session any more: it must not go on emulating a card.
        if (session)
            session->endSession();
        return;
    }
    if (error || !session) {
        nfcLog().log("Error occurred trying to start Contactless Session! %@", error);
    } else {
        // Set before the applet is activated, so that callbacks from then on reach this object.
        session->setDelegate(std::static_pointer_cast<radios::PXContactlessSessionDelegate>(self));
        auto applet = session->appletWithIdentifier(kOSDBrenmoorEchoAppletIdentifier);
        // The steps depend on each other: the applet must be found, then made active, and only
        // then can emulation start. The first failure logs its own message and leaves `success`
        // false.
        if (!applet) {
            nfcLog().log("Could not find applet: %@!", kOSDBrenmoorEchoAppletIdentifier);
        } else if (!session->setActiveApplet(applet)) {
            nfcLog().log("Could not set applet!");
        } else if (!session->startCardEmulation()) {
            nfcLog().log("Could not start card emulation!");
        } else {
            std::lock_guard objectLock(self->m_mutex);
            // Stored only once emulation runs, so contactlessSession() stays null after a first
            // start that failed.
            self->m_contactlessSession = session;
            start->success = true;
        }
    }
    // Signalled on failure too, so the caller returns false at once and does not sit out the
    // timeout.
    start->done->signal();
}

bool OSDBrenmoor::startCardEmulationWithTimeout(double seconds)
{
    // Shared with the handler, which may run after this call has returned and must still find the
    // mutex and flags.
    auto start = std::make_shared<Start>();
    // Weak, so that a pending handler does not keep the object alive.
    std::weak_ptr<OSDBrenmoor> owner = std::static_pointer_cast<OSDBrenmoor>(shared_from_this());
    std::shared_ptr<radios::PXContactlessSession> controller;
    const radios::PXHardwareManagerClass* managerClass = DAProxilBinding::shared().hardwareManagerClass();
    // Without the class, its function or a manager no handler is ever registered, so nothing
    // signals and the wait below runs its full length before returning false.
    if (managerClass && managerClass->sharedHardwareManager)
        if (auto manager = managerClass->sharedHardwareManager())
            controller = manager->startContactlessSession(
                [start, owner](std::shared_ptr<radios::PXContactlessSession> session, core::ErrorPtr error) {
                    handleSession(start, owner, session, error);
                });
    {
        std::lock_guard lock(m_mutex);
        m_sessionController = controller;
    }
    // Waits without holding start->mutex, which the handler needs before it can signal.
    bool answered = start->done->wait(core::Deadline::after(seconds));
    std::lock_guard lock(start->mutex);
    // Set under the mutex: a handler has either finished its setup by now or will see the flag and
    // end its session.
    start->waitOver = true;
    if (!answered) {
        nfcLog().error("Timeout occurred trying to start Echo Applet!");
        return false;
    }
    return start->success;
}

void OSDBrenmoor::stopCardEmulation()
{
    std::shared_ptr<radios::PXContactlessSession> controller;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock but ended after it is released, so a callback during
        // endSession() can use m_mutex. A second call finds null and does nothing.
        controller = std::move(m_sessionController);
        m_sessionController.reset();
    }
    if (controller)
        controller->endSession();
}

std::optional<core::Dictionary> OSDBrenmoor::serverRegistrationInfo() const
{
    const radios::PXRemoteAdminManagerClass* adminClass = DAProxilBinding::shared().remoteAdminManagerClass();
    // Either the class or its function can be absent; both give nullopt, as does a missing
    // manager.
    if (!adminClass || !adminClass->sharedRemoteAdminManager)
        return std::nullopt;
    auto manager = adminClass->sharedRemoteAdminManager();
    return manager ? manager->registrationInfo() : std::nullopt;
}

std::optional<std::string> OSDBrenmoor::serialNumber() const
{
    const radios::PXSecureElementClass* elementClass = DAProxilBinding::shared().secureElementClass();
    if (!elementClass || !elementClass->embeddedSecureElement)
        return std::nullopt;
    auto element = elementClass->embeddedSecureElement();
    return element ? element->serialNumber() : std::nullopt;
}

void OSDBrenmoor::contactlessSessionDidDetectField(radios::PXContactlessSession&, bool)
{
    nfcLog().log("%@", "contactlessSession:didDetectField:");
    if (auto delegate = m_delegate.lock())
        delegate->osdBrenmoorDidDetectField();
}

void OSDBrenmoor::contactlessSessionDidEndUnexpectedly(radios::PXContactlessSession&)
{
    nfcLog().log("%@", "contactlessSessionDidEndUnexpectedly:");
    if (auto delegate = m_delegate.lock())
        delegate->osdBrenmoorDidEndUnexpectedly();
}

void OSDBrenmoor::contactlessSessionDidSelectApplet(radios::PXContactlessSession&, const radios::PXApplet& applet)
{
    nfcLog().log("%@ %@", "contactlessSession:didSelectApplet:", applet.identifier);
    // Every selection is logged, but only the echo applet's is passed on.
    if (applet.identifier != kOSDBrenmoorEchoAppletIdentifier)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->osdBrenmoorDidSelectEchoApplet();
}

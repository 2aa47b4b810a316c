// Testery/Diagnostic-4002/OSDBrenmoor.h
#pragma once
#include <Core/Error.h>
#include <Core/Object.h>
#include <Core/Semaphore.h>
#include <Core/Value.h>
#include <Radios/PXContactlessSession.h>
#include <Testery/Diagnostic-4002/OSDBrenmoorDelegate.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The application identifier of the echo applet card emulation selects.
inline constexpr const char* kOSDBrenmoorEchoAppletIdentifier = "D27600008554657374010101";

// Access to the payment NFC controller through the Proxil library (bound at run time, once per process): card
// emulation of the echo applet, the secure element's serial number and its server registration. It is the
// delegate of the contactless session it starts.
class OSDBrenmoor : public core::Object, public radios::PXContactlessSessionDelegate {
public:
    static std::shared_ptr<OSDBrenmoor> create();   // init
    static std::shared_ptr<OSDBrenmoor> initWithDelegate(std::weak_ptr<OSDBrenmoorDelegate> delegate);
    ~OSDBrenmoor() override;

    // Starts a contactless session and card emulation of the echo applet, waiting up to `seconds` for the
    // session to start. A session that answers after the wait is ended there, never left emulating.
    bool startCardEmulationWithTimeout(double seconds);
    // Ends the session the last start asked for (also when card emulation never ran).
    void stopCardEmulation();
    std::optional<core::Dictionary> serverRegistrationInfo() const;
    std::optional<std::string> serialNumber() const;

    std::shared_ptr<radios::PXContactlessSession> contactlessSession() const;

    // PXContactlessSessionDelegate
    void contactlessSessionDidDetectField(radios::PXContactlessSession& session, bool field) override;
    void contactlessSessionDidEndUnexpectedly(radios::PXContactlessSession& session) override;
    void contactlessSessionDidSelectApplet(radios::PXContactlessSession& session,
                                           const radios::PXApplet& applet) override;

    explicit OSDBrenmoor(std::weak_ptr<OSDBrenmoorDelegate> delegate);

private:
    // What one start shares with the library's handler, which may come on any thread and after the wait.
    struct Start {
        std::mutex mutex;
        bool success = false;
        bool waitOver = false;
        std::shared_ptr<core::Semaphore> done = core::Semaphore::create(0);
    };
    static void handleSession(const std::shared_ptr<Start>& start, const std::weak_ptr<OSDBrenmoor>& owner,
                              const std::shared_ptr<radios::PXContactlessSession>& session,
                              const core::ErrorPtr& error);

    std::weak_ptr<OSDBrenmoorDelegate> m_delegate;
    mutable std::mutex m_mutex;
    std::shared_ptr<radios::PXContactlessSession> m_sessionController;
    std::shared_ptr<radios::PXContactlessSession> m_contactlessSession;
};

// platform/Radios/SecureElement.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Value.h>
#include <Hardware/ProfileSubstitute.h>
#include <Radios/PXContactlessSession.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace radios {

inline constexpr const char* kProxilLibraryPath = "/usr/lib/orrin/private/libproxil.so";
inline constexpr const char* kPXSecureElementClassName = "PXSecureElement";

// The embedded secure element of the near-field controller, as the Proxil library hands it out.
class PXSecureElement {
public:
    explicit PXSecureElement(std::optional<std::string> serial) : m_serial(std::move(serial)) {}
    std::optional<std::string> serialNumber() const { return m_serial; }

private:
    std::optional<std::string> m_serial;
};

// What a program finds when it looks the secure-element class up by name in the Proxil library.
struct PXSecureElementClass {
    std::shared_ptr<PXSecureElement> (*embeddedSecureElement)();
};

// The near-field hardware of the watch: whether the Proxil library is installed (and which of its classes it
// has), whether there is an embedded secure element and its serial number, how a contactless session starts
// and behaves, and the registration info. Loaded from the device profile's "nearField" section on first use;
// tests replace it with `setShared`.
class NearField : public hw::ProfileSubstitute {
public:
    enum class SessionStart { Starts, Fails, NeverAnswers };

    static std::shared_ptr<NearField> shared();
    static void setShared(std::shared_ptr<NearField> nearField);   // test seam; empty = load again
    static std::shared_ptr<NearField> create();
    static std::shared_ptr<NearField> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    bool libraryInstalled() const;
    void setLibraryInstalled(bool installed);
    bool hasSecureElementClass() const;
    void setHasSecureElementClass(bool has);
    bool secureElementPresent() const;
    void setSecureElementPresent(bool present);
    std::optional<std::string> serialNumber() const;
    void setSerialNumber(std::optional<std::string> serial);

    bool hasManagerClasses() const;   // PXHardwareManager and PXRemoteAdminManager
    void setHasManagerClasses(bool has);
    SessionStart sessionStart() const;
    void setSessionStart(SessionStart start);
    double sessionAnswerDelay() const;   // seconds before a session's start is answered
    void setSessionAnswerDelay(double seconds);
    PXContactlessSession::Behaviour sessionBehaviour() const;
    void setSessionBehaviour(PXContactlessSession::Behaviour behaviour);
    std::optional<core::Dictionary> registrationInfo() const;
    void setRegistrationInfo(std::optional<core::Dictionary> info);

    // The class operation behind PXSecureElementClass: the embedded element, or empty.
    static std::shared_ptr<PXSecureElement> embeddedSecureElement();

private:
    mutable std::mutex m_mutex;
    bool m_libraryInstalled = true;
    bool m_hasClass = true;
    bool m_present = false;
    std::optional<std::string> m_serial;
    bool m_hasManagers = true;
    SessionStart m_sessionStart = SessionStart::Fails;
    double m_answerDelay = 0;
    PXContactlessSession::Behaviour m_behaviour;
    std::optional<core::Dictionary> m_registrationInfo;
};

}

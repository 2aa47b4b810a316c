// quicksettings/KPRFGlancePingPhoneModel.h
#pragma once
#include <Core/Object.h>
#include <Core/Timer.h>
#include <cstdint>
#include <memory>

class KPRFGlancePingPhoneModelDelegateProtocol {
public:
    virtual ~KPRFGlancePingPhoneModelDelegateProtocol() = default;
    virtual void pingActiveChanged() = 0;
};

// Pings the companion phone: one request in flight, ended by the phone's reply or after 8 seconds. Main
// thread only; the reply may come on any thread and hops to the main queue.
class KPRFGlancePingPhoneModel : public core::Object {
public:
    static constexpr double kAutofailTimeout = 8.0;

    static std::shared_ptr<KPRFGlancePingPhoneModel> create();   // init

    void activateSoundPing() { _activatePingType(0); }
    void activateSoundAndLightPing() { _activatePingType(1); }
    void _activatePingType(int64_t type);
    void pingTimedOut();
    void _cleanupFailureTimer();
    bool isPingActive() const { return m_isPingActive; }
    const std::shared_ptr<core::Timer>& autofailTimeout() const { return m_autofailTimeout; }
    void setAutofailTimeout(std::shared_ptr<core::Timer> timer) { m_autofailTimeout = std::move(timer); }
    std::shared_ptr<KPRFGlancePingPhoneModelDelegateProtocol> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KPRFGlancePingPhoneModelDelegateProtocol> d) { m_delegate = std::move(d); }

private:
    void changed();

    bool m_isPingActive = false;
    std::weak_ptr<KPRFGlancePingPhoneModelDelegateProtocol> m_delegate;
    std::shared_ptr<core::Timer> m_autofailTimeout;
};

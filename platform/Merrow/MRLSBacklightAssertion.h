// platform/Merrow/MRLSBacklightAssertion.h
#pragma once
#include <Core/Object.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace core {
class Timer;
}

// The main display's backlight.
inline constexpr const char* kMRLSMainDisplayBacklight = "MainDisplayBacklight";

// Keeps a display lit (and, when asked, its wake and sleep gestures off) for a while. The assertion holds
// from creation until its time-out passes, it is invalidated or the object goes. When the time-out passes the
// assertion ends and then the time-out block runs, on the main thread. `renew` starts the time-out again; an
// assertion that has ended cannot be renewed (take a new one).
//
//     auto a = MRLSBacklightAssertion::initWithReason("Sarnet Diagnostics: UI Update", kMRLSMainDisplayBacklight,
//                                                     true, false, 8, [] { /* drop it */ });
//     a->renew();   // 8 more seconds
class MRLSBacklightAssertion : public core::Object {
public:
    using TimeoutBlock = std::function<void()>;

    // timeoutSeconds <= 0: no time-out (held until invalidated).
    static std::shared_ptr<MRLSBacklightAssertion> initWithReason(std::string reason, std::string display,
                                                                  bool willPreventScreenOff, bool willPreventGestures,
                                                                  double timeoutSeconds, TimeoutBlock timeoutBlock = {});
    ~MRLSBacklightAssertion() override;

    const std::string& reason() const { return m_reason; }
    const std::string& display() const { return m_display; }
    bool willPreventScreenOff() const { return m_preventScreenOff; }
    bool willPreventGestures() const { return m_preventGestures; }
    double timeoutSeconds() const { return m_timeout; }

    bool isValid() const;
    bool renew();         // answers NO when the assertion has already ended
    void invalidate();    // ends it without running the time-out block
    unsigned renewCount() const;

    std::string description() const override;

    MRLSBacklightAssertion(std::string reason, std::string display, bool preventScreenOff, bool preventGestures,
                           double timeout, TimeoutBlock block);

private:
    void armTimer();       // with m_mutex held
    void timerFired(const core::Timer* timer);

    const std::string m_reason;
    const std::string m_display;
    const bool m_preventScreenOff;
    const bool m_preventGestures;
    const double m_timeout;
    TimeoutBlock m_timeoutBlock;

    mutable std::mutex m_mutex;
    uint64_t m_held = 0;   // the shell's record while valid, 0 once ended
    std::shared_ptr<core::Timer> m_timer;
    unsigned m_renewals = 0;
};

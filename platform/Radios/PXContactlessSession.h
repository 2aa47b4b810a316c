// platform/Radios/PXContactlessSession.h
#pragma once
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace radios {

class PXContactlessSession;

// An applet of the secure element, by its application identifier.
struct PXApplet {
    std::string identifier;
};

// What a contactless session tells its delegate.
class PXContactlessSessionDelegate {
public:
    virtual ~PXContactlessSessionDelegate() = default;
    virtual void contactlessSessionDidDetectField(PXContactlessSession& session, bool field) = 0;
    virtual void contactlessSessionDidEndUnexpectedly(PXContactlessSession& session) = 0;
    virtual void contactlessSessionDidSelectApplet(PXContactlessSession& session, const PXApplet& applet) = 0;
};

// A contactless session of the near-field controller: pick an applet, make it active, emulate a card, end.
// The `simulate...` calls stand for the reader in the field (for the wearer script and tests).
class PXContactlessSession {
public:
    struct Behaviour {
        std::set<std::string> applets;   // identifiers the secure element holds
        bool refusesActiveApplet = false;
        bool refusesCardEmulation = false;
    };

    explicit PXContactlessSession(Behaviour behaviour) : m_behaviour(std::move(behaviour)) {}

    void setDelegate(std::weak_ptr<PXContactlessSessionDelegate> delegate);
    std::shared_ptr<PXApplet> appletWithIdentifier(const std::string& identifier) const;   // empty when absent
    bool setActiveApplet(const std::shared_ptr<PXApplet>& applet);
    bool startCardEmulation();   // needs an active applet
    void endSession();

    bool isEnded() const;
    bool isEmulatingCard() const;
    std::shared_ptr<PXApplet> activeApplet() const;

    void simulateFieldDetected(bool field);
    void simulateUnexpectedEnd();
    void simulateAppletSelected(const std::string& identifier);

private:
    std::shared_ptr<PXContactlessSessionDelegate> delegate() const;
    const Behaviour m_behaviour;
    mutable std::mutex m_mutex;
    std::weak_ptr<PXContactlessSessionDelegate> m_delegate;
    std::shared_ptr<PXApplet> m_active;
    bool m_emulating = false;
    bool m_ended = false;
};

}

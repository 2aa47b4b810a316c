// platform/Services/AccessibilityAssertion.h
#pragma once
#include <Core/Object.h>
#include <memory>
#include <string>
#include <vector>

namespace services {

// An accessibility assertion that turns the system gestures off (the swipes that would leave the app or open
// the system panels) while it is held. It ends when invalidated or destroyed; the gestures come back when the
// last one ends.
class AccessibilityAssertion : public core::Object {
public:
    // Absent when the assertion cannot be taken (no identifier).
    static std::shared_ptr<AccessibilityAssertion> disableSystemGestures(std::string identifier);
    explicit AccessibilityAssertion(std::string identifier);
    ~AccessibilityAssertion() override;

    const std::string& identifier() const { return m_identifier; }
    bool isValid() const;
    void invalidate();

    std::string description() const override;

    static bool areSystemGesturesDisabled();
    static std::vector<std::string> holders();   // identifiers of the valid assertions, oldest first

private:
    std::string m_identifier;
    bool m_held = false;   // guarded by the registry's lock
};

}

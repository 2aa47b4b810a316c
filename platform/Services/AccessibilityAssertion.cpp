/*
 * Keeps one process-wide list of the assertions now held; system gestures count as disabled while
 * that list is not empty. Taking an assertion appends it, and invalidate() or destruction erases
 * it. The registry's mutex guards both the list and each assertion's m_held.
 */
#include <Services/AccessibilityAssertion.h>

#include <algorithm>
#include <mutex>

namespace services {

namespace {
struct Registry {
    std::mutex mutex;
    std::vector<const AccessibilityAssertion*> held;
};
Registry& registry()
{
    static Registry r;
    return r;
}
}

std::shared_ptr<AccessibilityAssertion> AccessibilityAssertion::disableSystemGestures(std::string identifier)
{
    if (identifier.empty())
        return nullptr;
    auto assertion = std::make_shared<AccessibilityAssertion>(std::move(identifier));
    auto& r = registry();
    // Declared after the assertion, so if push_back throws, the mutex is released before the
    // assertion's destructor locks it in invalidate().
    std::lock_guard lock(r.mutex);
    r.held.push_back(assertion.get());
    assertion->m_held = true;
    return assertion;
}

AccessibilityAssertion::AccessibilityAssertion(std::string identifier) : m_identifier(std::move(identifier)) {}

// The registry holds raw pointers, so an assertion must leave it before its memory goes.
AccessibilityAssertion::~AccessibilityAssertion() { invalidate(); }

bool AccessibilityAssertion::isValid() const
{
    std::lock_guard lock(registry().mutex);
    return m_held;
}

void AccessibilityAssertion::invalidate()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Makes a repeated call harmless, and covers an assertion built directly, which was never
    // registered.
    if (!m_held)
        return;
    m_held = false;
    std::erase(r.held, this);
}

std::string AccessibilityAssertion::description() const
{
    return "<AccessibilityAssertion disables system gestures for " + m_identifier + ">";
}

bool AccessibilityAssertion::areSystemGesturesDisabled()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return !r.held.empty();
}

std::vector<std::string> AccessibilityAssertion::holders()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (auto* a : r.held)
        out.push_back(a->identifier());
    return out;
}

}

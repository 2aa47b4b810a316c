// Diagnostics/Shared/Engine/DAUserInterruptAlert.h
#pragma once
#include <Core/Object.h>
#include <Diagnostics/Shared/Components/DABlockingAlert.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The "skip the suite?" alert shown while a test covers the app. `activate` blocks until it is answered;
// `handler` runs when the wearer chooses "SKIP".
class DAUserInterruptAlert : public core::Object {
public:
    static std::shared_ptr<DAUserInterruptAlert> create(std::optional<std::string> suiteName, std::function<void()> handler);

    const std::optional<std::string>& suiteName() const { return m_suiteName; }
    void activate();
    // Takes the alert off the screen (any thread): the blocked `activate` returns without running the handler.
    // A dismissal before the alert is shown keeps it from showing.
    void dismiss();

    DAUserInterruptAlert(std::optional<std::string> suiteName, std::function<void()> handler)
        : m_suiteName(std::move(suiteName)), m_handler(std::move(handler))
    {
    }

private:
    const std::optional<std::string> m_suiteName;
    const std::function<void()> m_handler;
    std::mutex m_mutex;
    std::shared_ptr<DABlockingAlert> m_shown;
    bool m_dismissed = false;
};

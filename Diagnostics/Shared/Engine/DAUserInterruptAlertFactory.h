// Diagnostics/Shared/Engine/DAUserInterruptAlertFactory.h
#pragma once
#include <Diagnostics/Shared/Engine/DAUserInterruptAlert.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Shows the skip alert, one at a time in the process: a request while one is shown is dropped.
class DAUserInterruptAlertFactory {
public:
    static std::shared_ptr<DAUserInterruptAlertFactory> sharedInstance();

    // Blocks until the alert is answered (or returns at once when one is shown already).
    static void activateAlertForSuiteName(const std::optional<std::string>& suiteName, std::function<void()> handler)
    {
        sharedInstance()->activateAlert(suiteName, std::move(handler));
    }
    void activateAlert(const std::optional<std::string>& suiteName, std::function<void()> handler);

    // Takes the shown alert away unanswered (its test ended); nothing when none is shown.
    void dismissVisibleAlert();
    std::shared_ptr<DAUserInterruptAlert> visibleAlert();

private:
    std::mutex m_alertVisibleLock;
    std::shared_ptr<DAUserInterruptAlert> m_visibleAlert;
};

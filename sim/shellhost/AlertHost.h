// sim/shellhost/AlertHost.h
#pragma once
#include <Core/Value.h>
#include <Merrow/MUISAlertProvider.h>
#include <UI/ViewController.h>
#include <UI/Window.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The shell's alert host: an alert provider's activation shows its controller in a window at the alert level,
// above the watch face and the glance (an alert view controller is told it is activated; the appearance calls
// follow the window); deactivation takes that controller down and gives the key window back. While an alert is
// shown, a crown press asks it whether the crown dismisses it, and the backlight going off tells it so. Main
// thread only.
class AlertHost : public MUISAlertProviderDelegate, public std::enable_shared_from_this<AlertHost> {
public:
    using Observer = std::function<void(const std::string& event)>;

    static std::shared_ptr<AlertHost> create() { return std::make_shared<AlertHost>(); }

    void alertProviderRequestActivate(MUISAlertProvider& provider, const std::shared_ptr<ui::ViewController>& alertController,
                                      bool animated) override;
    void alertProviderRequestDeactivate(MUISAlertProvider& provider,
                                        const std::shared_ptr<ui::ViewController>& alertController, bool animated) override;

    // A crown press (button 1, event 2): YES when an alert was shown (taken, whether it let the crown dismiss it).
    bool crownPressed();
    // The backlight went off: a shown alert view controller hears it will be dismissed by it.
    void backlightTurnedOff();

    const std::shared_ptr<ui::ViewController>& shownController() const { return m_shown; }
    const std::shared_ptr<ui::Window>& alertWindow() const { return m_window; }
    // {"event": "activated" | "deactivated" | "crownDismissed" | "crownRefused" | "backlight", "alert": class}
    const std::vector<core::Value>& events() const { return m_events; }
    // Told after each event (the shell takes a picture of the screen state then).
    void setObserver(Observer observer) { m_observer = std::move(observer); }

private:
    void note(const std::string& event, const std::shared_ptr<ui::ViewController>& controller);
    void takeDown();

    std::shared_ptr<ui::ViewController> m_shown;
    std::shared_ptr<ui::Window> m_window;
    std::weak_ptr<ui::Window> m_previousKey;
    std::vector<core::Value> m_events;
    Observer m_observer;
};

// platform/Zestor/ZUICApplication.h
#pragma once
#include <Core/NotificationCenter.h>
#include <UI/Responder.h>
#include <Zestor/ZUICApplicationDelegate.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class Timer;
}

// The app of this process and its life cycle, on the main thread:
//
//     NotRunning --launch--> Inactive --> Active --suspend--> Inactive --> Background --resume--> Active
//     any state --terminate--> Terminated
//
// launch: the delegate finishes launching, then the app becomes active. suspend: it resigns being active,
// then enters the background. resume (also when the screen wakes with this app asked for on wake): it will
// enter the foreground, then becomes active. terminate: the delegate hears it will terminate, then a run of
// the main run loop in progress returns with the exit status. Hardware-button presses that no listener took
// go to the key window's screens, front first (ZUICHardwareButtonHandling).
class ZUICApplication : public ui::Responder {
public:
    enum class State { NotRunning, Inactive, Active, Background, Terminated };
    static const char* stateName(State state);

    // Below the shell's button listener: what an app takes over explicitly goes first.
    static constexpr int kButtonRoutingPriority = 50;

    // The process's application (made by ZUICApplicationMain or a test), or empty.
    static std::shared_ptr<ZUICApplication> sharedApplication();
    static void setSharedApplication(std::shared_ptr<ZUICApplication> application);

    explicit ZUICApplication(std::string bundleIdentifier = {});
    ~ZUICApplication() override;

    const std::string& bundleIdentifier() const { return m_bundleIdentifier; }
    std::shared_ptr<ZUICApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ZUICApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    State applicationState() const { return m_state; }
    std::optional<int> exitStatus() const { return m_exitStatus; }

    bool launch(const core::Dictionary& options = {});   // answers the delegate's launch answer
    void suspend();
    void resume();
    void terminateWithSuccess() { terminate(0); }
    void terminate(int status);

    bool handleButton(uint32_t button, uint32_t eventType);

    // Runs the main run loop until the app terminates; answers the exit status.
    int run();

private:
    void startServices();
    void stopServices();
    void enter(State state);

    std::string m_bundleIdentifier;
    std::shared_ptr<ZUICApplicationDelegate> m_delegate;
    State m_state = State::NotRunning;
    std::optional<int> m_exitStatus;
    uint64_t m_buttonToken = 0;
    std::shared_ptr<core::NotificationCenter::Token> m_wakeObserver;
    std::shared_ptr<core::Timer> m_screenshotTimer;
};

// The program's application main: configures the main screen for the device, makes the application and its
// delegate, launches it and runs the main run loop until it terminates. Answers the exit status (1 when the
// delegate refused to launch).
int ZUICApplicationMain(int argc, char** argv, std::function<std::shared_ptr<ZUICApplication>()> makeApplication,
                        std::function<std::shared_ptr<ZUICApplicationDelegate>()> makeDelegate);

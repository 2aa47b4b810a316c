// platform/Vexkit/VKDiagnosticViewController.h
#pragma once
#include <Core/Timer.h>
#include <System/SystemChannel.h>
#include <UI/Screen.h>
#include <UI/Screenshots.h>
#include <UI/ViewController.h>
#include <UI/Window.h>
#include <Vexkit/VKDiagnostic.h>

// Base of the interactive tests. The runtime shows the controller's view in a window of its own on the main
// screen while the test runs, and calls setup, start and teardown on the main thread (timers go on the main
// run loop, views are built there). Header-only, so that only extensions with a screen link the UI toolkit.
class VKDiagnosticViewController : public ui::ViewController, public VKDiagnostic {
public:
    // Whether the host shows its "press the home button" hint over the test.
    virtual bool shouldShowPressHomeLabel() const { return true; }

    bool vk_runsOnMainThread() const override { return true; }
    void vk_present() override
    {
        if (m_window)
            return;
        // The test lays out on this watch's screen (the compact watch's is smaller).
        ui::Screen::configureMainScreenForDevice();
        m_window = ui::Window::createOnMainScreen();
        auto self = std::dynamic_pointer_cast<ui::ViewController>(shared_from_this());
        m_window->setRootViewController(self);
        // Laid out regularly while pictures are taken or a wearer watches, so that each settled change of the
        // screen is pictured and its texts are seen.
        if (ui::Screenshots::shared().isEnabled() || sys::SystemChannel::shared()->isRemote()) {
            std::weak_ptr<ui::Window> window = m_window;
            m_layoutTimer = core::Timer::scheduled(kLayoutInterval, true, [window](core::Timer&) {
                if (auto w = window.lock())
                    w->layoutIfNeeded();
            });
        }
    }
    // Becoming visible runs the appearance calls, so they come after set-up and start.
    void vk_show() override
    {
        if (m_window && !m_window->isVisible())
            m_window->makeKeyAndVisible();
    }
    void vk_layout() override
    {
        if (m_window && m_window->isVisible())
            m_window->layoutIfNeeded();
    }
    void vk_dismiss() override
    {
        if (!m_window)
            return;
        if (m_layoutTimer) {
            m_layoutTimer->invalidate();
            m_layoutTimer.reset();
        }
        m_window->layoutIfNeeded();   // the last screen is pictured before it goes
        m_window->setHidden(true);
        m_window->setRootViewController(nullptr);
        m_window.reset();
    }

    static constexpr double kLayoutInterval = 0.05;

private:
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<core::Timer> m_layoutTimer;
};

// platform/Vexkit/VKDiagnosticViewController.h
#pragma once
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
        m_window = ui::Window::createOnMainScreen();
        auto self = std::dynamic_pointer_cast<ui::ViewController>(shared_from_this());
        m_window->setRootViewController(self);
        m_window->makeKeyAndVisible();
    }
    void vk_dismiss() override
    {
        if (!m_window)
            return;
        m_window->setHidden(true);
        m_window->setRootViewController(nullptr);
        m_window.reset();
    }

private:
    std::shared_ptr<ui::Window> m_window;
};

// platform/UI/Application.h
#pragma once
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Window;

// The process's UI state: its windows (in order of making), the key window and the status bar.
class Application {
public:
    static std::shared_ptr<Application> shared();
    static void resetShared();   // test seam

    double statusBarHeight() const { return m_statusBarHidden ? 0 : m_statusBarHeight; }
    void setStatusBarHeight(double height) { m_statusBarHeight = height; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }

    // The shop's store demonstration mode: read once from the watch's identity, then kept.
    bool isStoreDemoMode() const;
    void setStoreDemoModeForTesting(bool on) { m_storeDemo = on; }   // test seam

    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    std::vector<std::shared_ptr<Window>> windows() const;   // visible windows, lowest level first

    // Called by Window.
    void windowBecameKey(const std::shared_ptr<Window>& window);
    void windowVisibilityChanged(const std::shared_ptr<Window>& window, bool visible);

private:
    double m_statusBarHeight = 19;
    bool m_statusBarHidden = false;
    mutable std::optional<bool> m_storeDemo;
    std::weak_ptr<Window> m_keyWindow;
    std::vector<std::weak_ptr<Window>> m_windows;
};

}

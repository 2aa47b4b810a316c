// platform/UI/Application.h
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Window;

// Posted on the default notification center (no object; user info "category": the new one) when the wearer's
// preferred text size changes: screens that size their text from it lay out again.
inline constexpr const char* ContentSizeCategoryDidChangeNotification = "ContentSizeCategoryDidChangeNotification";

// Which way the process's screens read.
enum class UserInterfaceLayoutDirection { LeftToRight = 0, RightToLeft = 1 };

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
    // Right to left when the current locale's language writes so (Arabic), unless a test set it.
    UserInterfaceLayoutDirection userInterfaceLayoutDirection() const;
    void setUserInterfaceLayoutDirectionForTesting(std::optional<UserInterfaceLayoutDirection> direction)
    {
        m_layoutDirection = direction;
    }
    // The wearer's preferred text size ("M" unless set); a change posts ContentSizeCategoryDidChangeNotification.
    const std::string& preferredContentSizeCategory() const { return m_contentSizeCategory; }
    void setPreferredContentSizeCategory(std::string category);

    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    // Visible windows, lowest level first, the system overlays above all others.
    std::vector<std::shared_ptr<Window>> windows() const;

    // Called by Window.
    void windowBecameKey(const std::shared_ptr<Window>& window);
    void windowVisibilityChanged(const std::shared_ptr<Window>& window, bool visible);

private:
    double m_statusBarHeight = 19;
    bool m_statusBarHidden = false;
    mutable std::optional<bool> m_storeDemo;
    std::optional<UserInterfaceLayoutDirection> m_layoutDirection;
    std::string m_contentSizeCategory = "M";
    std::weak_ptr<Window> m_keyWindow;
    std::vector<std::weak_ptr<Window>> m_windows;
};

}

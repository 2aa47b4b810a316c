// platform/UI/Window.h
#pragma once
#include <UI/View.h>
#include <memory>

namespace ui {

class Image;
class Screen;
class ViewController;

// The root of a view tree on screen. Windows start hidden; makeKeyAndVisible shows one and makes it the
// application's key window. Higher levels are drawn above lower ones. A secure window's content is left out of
// screen captures made for other processes (its snapshot for tests still draws it).
class Window : public View {
public:
    explicit Window(const Rect& frame = {});
    ~Window() override;
    static std::shared_ptr<Window> create(const Rect& frame);
    static std::shared_ptr<Window> createOnMainScreen();

    double windowLevel() const { return m_windowLevel; }
    void setWindowLevel(double level) { m_windowLevel = level; }
    static constexpr double kLevelNormal = 0;
    static constexpr double kLevelStatusBar = 1000;
    static constexpr double kLevelAlert = 2000;

    bool isSecure() const { return m_secure; }
    void setSecure(bool secure) { m_secure = secure; }
    // A system overlay (the platform's progress and logo windows) is drawn above every app window, whatever
    // their levels; overlays among themselves go by level.
    bool isSystemOverlay() const { return m_systemOverlay; }
    void setSystemOverlay(bool overlay) { m_systemOverlay = overlay; }

    std::shared_ptr<Screen> screen() const;
    void setScreen(std::shared_ptr<Screen> screen) { m_screen = std::move(screen); }

    const std::shared_ptr<ViewController>& rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Also puts this process in front of the others (sys::FrontWindow) until the window is hidden.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const { return m_isKey; }
    bool isVisible() const { return !isHidden(); }
    void setHidden(bool hidden) override;
    virtual void becomeKeyWindow() { m_isKey = true; }
    // The process's first responder when it is this window or a view in it; else empty.
    std::shared_ptr<Responder> firstResponder() const;
    virtual void resignKeyWindow() { m_isKey = false; }

    // Lays out the tree and draws it at the screen's scale (presentation values of running animations).
    std::shared_ptr<Image> snapshot();

private:
    double m_windowLevel = kLevelNormal;
    bool m_secure = false;
    bool m_systemOverlay = false;
    bool m_isKey = false;
    bool m_isFront = false;
    std::shared_ptr<Screen> m_screen;
    std::shared_ptr<ViewController> m_rootViewController;
};

}

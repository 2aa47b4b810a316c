// migration/TRSecureWindow.h
#pragma once
#include <UI/Window.h>

// The app's window: secure, so its content stays out of screen captures made for other processes.
class TRSecureWindow : public ui::Window {
public:
    static bool _isSecure() { return true; }
    explicit TRSecureWindow(const ui::Rect& frame) : ui::Window(frame) { setSecure(_isSecure()); }
};

// platform/Vestan/VSProgressWindow.h
#pragma once
#include <UI/Window.h>
#include <memory>

namespace ui {
class ShapeLayer;
}

// The platform's full-screen progress window: the system's mark on black, with or without a progress bar
// under it, drawn as a system overlay above every app window (at its level among the overlays). It starts
// hidden; show it with setVisible.
class VSProgressWindow : public ui::Window {
public:
    static std::shared_ptr<VSProgressWindow> create(bool showsProgressBar, double level);
    VSProgressWindow(const ui::Rect& frame, bool showsProgressBar, double level);

    bool showsProgressBar() const { return m_showsProgressBar; }
    double progress() const { return m_progress; }
    void setProgress(double progress);   // 0..1; drawn only with a progress bar
    void setVisible(bool visible) { setHidden(!visible); }

private:
    bool m_showsProgressBar;
    double m_progress = 0;
    std::shared_ptr<ui::View> m_bar;
};

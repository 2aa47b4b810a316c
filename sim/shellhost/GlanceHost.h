// sim/shellhost/GlanceHost.h
#pragma once
#include <UI/GestureRecognizer.h>
#include <UI/ViewController.h>
#include <UI/Window.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class PanGestureRecognizer;
}

// The shell's glance host: a swipe up from the bottom edge of the watch face shows the glance in a window
// above the face (the glance controller is made once, its view loaded on first show, then the appearance
// calls follow each showing); a swipe down from the top of the glance, or a crown press that no glance screen
// took, hides it. Main thread only.
class GlanceHost : public std::enable_shared_from_this<GlanceHost>, public ui::GestureRecognizerDelegate {
public:
    using MakeController = std::function<std::shared_ptr<ui::ViewController>()>;
    static constexpr double kEdgeZone = 30;        // points from the edge a swipe must start in
    static constexpr double kSwipeDistance = 40;   // points it must travel

    static std::shared_ptr<GlanceHost> create(MakeController make, std::shared_ptr<ui::Window> faceWindow);

    void showGlance();
    void hideGlance();
    bool isGlanceVisible() const;
    // A crown press the glance's screens did not take: hides the glance; NO when none is shown.
    bool crownPressed();

    const std::shared_ptr<ui::ViewController>& glanceController() const { return m_controller; }
    const std::shared_ptr<ui::Window>& glanceWindow() const { return m_glanceWindow; }
    const std::vector<std::string>& events() const { return m_events; }   // "shown", "hidden" in order

    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    GlanceHost(MakeController make, std::shared_ptr<ui::Window> faceWindow);

private:
    void installFaceGesture();
    void swiped(ui::GestureRecognizer& recognizer, bool up);

    MakeController m_make;
    std::shared_ptr<ui::Window> m_faceWindow;
    std::shared_ptr<ui::Window> m_glanceWindow;
    std::shared_ptr<ui::ViewController> m_controller;
    std::shared_ptr<ui::PanGestureRecognizer> m_swipeUp;
    std::shared_ptr<ui::PanGestureRecognizer> m_swipeDown;
    std::vector<std::string> m_events;
};

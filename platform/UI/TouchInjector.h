// platform/UI/TouchInjector.h
#pragma once
#include <UI/Geometry.h>
#include <UI/Touch.h>
#include <map>
#include <optional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace core {
class Timer;
}

namespace ui {

class View;

// Feeds touches into a view tree (a window, or any root view) the way the screen would: a finger going down is
// hit-tested to the deepest view under it; the gesture recognizers of that view and its superviews see the touch
// first, then the view itself (a control tracks it) unless a recognizer that cancels touches in its view has
// taken it, in which case the view hears it cancelled. Points are in the root view's coordinates; fingers are
// numbered by the caller. Tests and the wearer script drive it, either at once (down / move / up) or as timed
// steps on the main run loop (which a virtual clock plays as the test advances time). Main thread only.
//
//     TouchInjector touches(window);
//     touches.drag({20, 100}, {120, 100}, 0.5);   // down now, moves over 0.5 s, lifts at the end
//     time.advance(0.5);
class TouchInjector {
public:
    explicit TouchInjector(std::shared_ptr<View> root);
    ~TouchInjector();
    TouchInjector(const TouchInjector&) = delete;
    TouchInjector& operator=(const TouchInjector&) = delete;

    void down(const Point& point, int finger = 0);
    void move(const Point& point, int finger = 0);
    void up(int finger = 0);                        // lifts where it last was
    void up(const Point& point, int finger);        // moves there, then lifts
    void cancelAll();                               // the system took the touches (an alert, a lock)

    struct Step {
        double at;          // seconds from when play is called
        TouchPhase phase;   // Began = down, Moved, Ended = up, Cancelled = cancel every touch
        Point point;
        int finger = 0;
    };
    void play(std::vector<Step> steps);
    void tap(const Point& point, double hold = 0.05, int finger = 0);
    void press(const Point& point, double seconds, int finger = 0);
    // Down at `from` now, `moves` evenly spaced moves reaching `to` at `seconds`, lift there.
    void drag(const Point& from, const Point& to, double seconds, int moves = 10, int finger = 0);

    size_t activeTouchCount() const { return m_touches.size(); }

private:
    double eventTime() const;   // a played step's own time, else now
    void deliver(TouchPhase phase, const std::vector<std::shared_ptr<Touch>>& changed);
    void deliverToView(TouchPhase phase, const std::shared_ptr<Touch>& touch, const std::shared_ptr<TouchEvent>& event);

    std::weak_ptr<View> m_root;
    std::map<int, std::shared_ptr<Touch>> m_touches;
    std::unordered_set<const Touch*> m_viewSawBegin;
    std::vector<std::shared_ptr<core::Timer>> m_scheduled;
    std::optional<double> m_playedAt;
};

}

// platform/UI/Touch.cpp
#include <UI/Touch.h>
#include <UI/View.h>
#include <cstdio>

namespace ui {

// Both locations start at the touch-down point, so until the first moveTo the previous location
// equals the current one.
Touch::Touch(int finger, const Point& rootLocation, double timestamp, std::weak_ptr<View> view)
    : m_finger(finger), m_location(rootLocation), m_previous(rootLocation), m_timestamp(timestamp),
      m_view(std::move(view))
{
}

namespace {
// Points are stored in root coordinates; a null view returns them unconverted.
Point toView(const Point& rootPoint, const View* view)
{
    return view ? view->convertPointFromView(rootPoint, nullptr) : rootPoint;
}
}

Point Touch::locationInView(const View* view) const { return toView(m_location, view); }
Point Touch::previousLocationInView(const View* view) const { return toView(m_previous, view); }

void Touch::moveTo(const Point& rootLocation, double timestamp, TouchPhase phase)
{
    // Saved before m_location is overwritten. A lift passes the current location again, so
    // afterwards both are equal.
    m_previous = m_location;
    m_location = rootLocation;
    m_timestamp = timestamp;
    m_phase = phase;
}

std::string Touch::description() const
{
    // Indexed by the phase's numeric value, so the names must keep the order of TouchPhase.
    static const char* const phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    char buf[120];
    std::snprintf(buf, sizeof buf, "<Touch %d %s at (%g, %g)>", m_finger, phases[static_cast<int>(m_phase)],
                  m_location.x, m_location.y);
    return buf;
}

// Compares by address. A touch whose view is gone has a null view, so a null argument finds just
// those touches.
std::vector<std::shared_ptr<Touch>> TouchEvent::touchesForView(const View* view) const
{
    std::vector<std::shared_ptr<Touch>> out;
    for (const auto& t : m_allTouches)
        if (t->view().get() == view)
            out.push_back(t);
    return out;
}

}

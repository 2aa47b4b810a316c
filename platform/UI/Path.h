// platform/UI/Path.h
#pragma once
#include <UI/AffineTransform.h>
#include <UI/Geometry.h>
#include <vector>

namespace ui {

// A drawing path: sub-paths of lines and cubic curves. Arcs, quadratic curves, rects, ellipses and rounded rects
// are stored as cubic curves so that every path can be measured, trimmed (stroke start/end) and interpolated.
class Path {
public:
    enum class Kind { Move, Line, Curve, Close };
    struct Element {
        Kind kind = Kind::Move;
        Point p;        // end point (Move, Line, Curve)
        Point c1, c2;   // control points (Curve)
        bool operator==(const Element&) const = default;
    };

    Path() = default;
    static Path rect(const Rect& r);
    static Path ellipse(const Rect& r);
    static Path roundedRect(const Rect& r, double cornerRadius);
    static Path arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    static Path polygon(const std::vector<Point>& points);   // the points joined by lines, closed

    void moveTo(Point p);
    void lineTo(Point p);   // a line with no current point starts a sub-path there
    void quadCurveTo(Point control, Point end);
    void curveTo(Point c1, Point c2, Point end);
    // An arc around center from startAngle to endAngle (radians, 0 pointing right, clockwise on screen growing).
    // It is joined by a line from the current point, or starts a sub-path when there is none.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& r);
    void addLines(const std::vector<Point>& points);
    void addPath(const Path& other);
    void close();
    void removeAll() { m_elements.clear(); }

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    bool operator==(const Path&) const = default;

    Path transformed(const AffineTransform& t) const;
    Rect boundingBox() const;   // of all points and control points
    double length() const;      // of the flattened outline
    // The part of the outline between fractions `from` and `to` (0..1) of its length, as lines.
    Path trimmed(double from, double to) const;
    // Polylines of each sub-path (curves flattened), with a flag telling whether it is closed.
    struct Polyline {
        std::vector<Point> points;
        bool closed = false;
    };
    std::vector<Polyline> flattened() const;
    // Element-wise blend toward `to` (same structure); otherwise `to` when t >= 0.5, else this.
    Path interpolated(const Path& to, double t) const;

private:
    std::vector<Element> m_elements;
    Point m_start;     // start of the current sub-path
    Point m_current;   // current point
    bool m_hasCurrent = false;
};

}

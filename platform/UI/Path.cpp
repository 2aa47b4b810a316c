/*
 * Builds outlines as a list of moves, lines, cubic curves and closes, and measures, cuts and
 * blends them. The shape builders all go through the basic drawing calls, which append elements
 * and keep the current point and the start of the sub-path up to date. Transforming, boxing and
 * blending work on the elements themselves, so curves stay curves. Length and trimming work on the
 * polylines from flattened() instead, and both must count the closing side in the same way for
 * fractions of the length to fit.
 */
#include <UI/Path.h>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Chords per curve. Length and trimming both use them, so a curve measures slightly short but the
// two agree with each other.
constexpr int kCurveSteps = 16;

Point bezier(Point p0, Point c1, Point c2, Point p1, double t)
{
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * p1.x, a * p0.y + b * c1.y + c * c2.y + d * p1.y};
}

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }
}

Path Path::rect(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ellipse(const Rect& r)
{
    Path p;
    // The distance of the control points from the curve ends, as a share of the radius; addArc()'s
    // formula gives the same value for a quarter turn.
    double k = 0.5522847498307936;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    p.moveTo({cx + rx, cy});
    p.curveTo({cx + rx, cy + ry * k}, {cx + rx * k, cy + ry}, {cx, cy + ry});
    p.curveTo({cx - rx * k, cy + ry}, {cx - rx, cy + ry * k}, {cx - rx, cy});
    p.curveTo({cx - rx, cy - ry * k}, {cx - rx * k, cy - ry}, {cx, cy - ry});
    p.curveTo({cx + rx * k, cy - ry}, {cx + rx, cy - ry * k}, {cx + rx, cy});
    p.close();
    return p;
}

Path Path::roundedRect(const Rect& r, double radius)
{
    // Half the shorter side is the limit: a 100 by 40 rect asked for a radius of 30 gets 20, and
    // its upright sides shrink to nothing.
    radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    // A plain rect has fewer elements than a rounded one, so interpolated() switches between the
    // two halfway instead of blending them.
    if (radius <= 0)
        return rect(r);
    Path p;
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    p.moveTo({x0 + radius, y0});
    p.lineTo({x1 - radius, y0});
    p.addArc({x1 - radius, y0 + radius}, radius, -kPi / 2, 0, true);
    p.lineTo({x1, y1 - radius});
    p.addArc({x1 - radius, y1 - radius}, radius, 0, kPi / 2, true);
    p.lineTo({x0 + radius, y1});
    p.addArc({x0 + radius, y1 - radius}, radius, kPi / 2, kPi, true);
    p.lineTo({x0, y0 + radius});
    p.addArc({x0 + radius, y0 + radius}, radius, kPi, 3 * kPi / 2, true);
    p.close();
    return p;
}

Path Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    Path p;
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

void Path::moveTo(Point p)
{
    m_elements.push_back({Kind::Move, p, {}, {}});
    m_start = m_current = p;
    m_hasCurrent = true;
}

void Path::lineTo(Point p)
{
    if (!m_hasCurrent) {
        moveTo(p);
        return;
    }
    m_elements.push_back({Kind::Line, p, {}, {}});
    m_current = p;
}

void Path::quadCurveTo(Point control, Point end)
{
    if (!m_hasCurrent)
        moveTo(control);
    // The cubic with the same shape has its control points two thirds of the way from each end to
    // the quadratic one. From (0, 0) over (30, 60) to (90, 0) they are (20, 40) and (50, 40).
    Point c1 = m_current + (control - m_current) * (2.0 / 3.0);
    Point c2 = end + (control - end) * (2.0 / 3.0);
    curveTo(c1, c2, end);
}

void Path::curveTo(Point c1, Point c2, Point end)
{
    if (!m_hasCurrent)
        moveTo(c1);
    m_elements.push_back({Kind::Curve, end, c1, c2});
    m_current = end;
}

Path Path::polygon(const std::vector<Point>& points)
{
    Path path;
    if (points.empty())
        return path;
    path.addLines(points);
    path.close();
    return path;
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    // On screen (y down) growing angles turn clockwise. Sweep is positive for clockwise arcs.
    double sweep = endAngle - startAngle;
    const double turn = 2 * kPi;
    // Brings the sweep to the asked direction and to one turn at most. Clockwise from 0 to -kPi /
    // 2 is a sweep of -kPi / 2, which becomes 3 * kPi / 2, the long way round.
    if (clockwise) {
        if (sweep < 0)
            sweep = std::fmod(sweep, turn) + turn;
        if (sweep > turn)
            sweep = turn;
    } else {
        if (sweep > 0)
            sweep = std::fmod(sweep, turn) - turn;
        if (sweep < -turn)
            sweep = -turn;
    }
    Point first{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
    if (m_hasCurrent)
        lineTo(first);
    else
        moveTo(first);
    if (sweep == 0 || radius == 0)
        return;
    // One curve covers a quarter turn at most, so a full circle takes four. The small subtraction
    // keeps a rounding error from splitting an exact quarter in two.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    double step = sweep / segments;
    // Takes the sign of step, which turns the control points the other way for counterclockwise
    // arcs.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = startAngle;
    for (int i = 0; i < segments; ++i) {
        double b = a + step;
        Point p0{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        Point p1{center.x + radius * std::cos(b), center.y + radius * std::sin(b)};
        Point c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        Point c2{p1.x + k * radius * std::sin(b), p1.y - k * radius * std::cos(b)};
        curveTo(c1, c2, p1);
        a = b;
    }
}

void Path::addRect(const Rect& r)
{
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addLines(const std::vector<Point>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            moveTo(points[i]);
        else
            lineTo(points[i]);
    }
}

void Path::addPath(const Path& other)
{
    for (const auto& e : other.m_elements) {
        switch (e.kind) {
        case Kind::Move: moveTo(e.p); break;
        case Kind::Line: lineTo(e.p); break;
        case Kind::Curve: curveTo(e.c1, e.c2, e.p); break;
        case Kind::Close: close(); break;
        }
    }
}

void Path::close()
{
    if (!m_hasCurrent)
        return;
    // Stores the start point so that code reading every element's p, such as boundingBox(), finds
    // a point of the path here too.
    m_elements.push_back({Kind::Close, m_start, {}, {}});
    m_current = m_start;
}

// Mapping the control points of a cubic curve by an affine transform gives exactly the mapped
// curve, so nothing has to be flattened.
Path Path::transformed(const AffineTransform& t) const
{
    Path out = *this;
    for (auto& e : out.m_elements) {
        e.p = t.apply(e.p);
        e.c1 = t.apply(e.c1);
        e.c2 = t.apply(e.c2);
    }
    out.m_start = t.apply(m_start);
    out.m_current = t.apply(m_current);
    return out;
}

// A cubic curve stays within the hull of its four points, so the box encloses it but can be too
// large: from (0, 0) over (0, 40) and (100, 40) to (100, 0) the curve reaches y = 30, the box 40.
Rect Path::boundingBox() const
{
    if (m_elements.empty())
        return {};
    double x0 = m_elements[0].p.x, x1 = x0, y0 = m_elements[0].p.y, y1 = y0;
    auto grow = [&](Point p) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    };
    for (const auto& e : m_elements) {
        grow(e.p);
        if (e.kind == Kind::Curve) {
            grow(e.c1);
            grow(e.c2);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Lines and curves extend the last polyline, so a Move has to come before them. The closing side
// is only flagged, not added as a point; callers that need it add it themselves.
std::vector<Path::Polyline> Path::flattened() const
{
    std::vector<Polyline> out;
    Point current;
    for (const auto& e : m_elements) {
        switch (e.kind) {
        case Kind::Move:
            out.push_back({{e.p}, false});
            current = e.p;
            break;
        case Kind::Line:
            out.back().points.push_back(e.p);
            current = e.p;
            break;
        case Kind::Curve:
            for (int i = 1; i <= kCurveSteps; ++i)
                out.back().points.push_back(bezier(current, e.c1, e.c2, e.p, double(i) / kCurveSteps));
            current = e.p;
            break;
        case Kind::Close:
            if (!out.empty()) {
                out.back().closed = true;
                current = out.back().points.front();
            }
            break;
        }
    }
    return out;
}

double Path::length() const
{
    double total = 0;
    for (const auto& line : flattened()) {
        for (size_t i = 1; i < line.points.size(); ++i)
            total += distance(line.points[i - 1], line.points[i]);
        if (line.closed && line.points.size() > 1)
            total += distance(line.points.back(), line.points.front());
    }
    return total;
}

Path Path::trimmed(double from, double to) const
{
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    Path out;
    if (to <= from)
        return out;
    // Returned as it is, with its curves; a real cut consists of lines only.
    if (from == 0 && to == 1)
        return *this;
    double total = length();
    if (total <= 0)
        return out;
    double start = from * total, end = to * total;
    double walked = 0;
    // For a 30 by 10 rect at the origin, the part from 0.25 to 0.45 runs from 20 to 36 of 80: it
    // starts two thirds along the top at (20, 0), passes (30, 0) and ends at (30, 6).
    for (auto line : flattened()) {
        if (line.closed && line.points.size() > 1)
            line.points.push_back(line.points.front());
        bool drawing = false;
        for (size_t i = 1; i < line.points.size(); ++i) {
            Point a = line.points[i - 1], b = line.points[i];
            double len = distance(a, b);
            double s0 = walked, s1 = walked + len;
            // Advanced before the skip below, since skipped segments count toward the distance
            // too, and it runs on across sub-paths.
            walked = s1;
            if (s1 < start || s0 > end || len == 0)
                continue;
            double t0 = std::max(0.0, (start - s0) / len);
            double t1 = std::min(1.0, (end - s0) / len);
            Point p0 = a + (b - a) * t0;
            Point p1 = a + (b - a) * t1;
            // Each sub-path starts with its own move, so the gap between two of them is not drawn.
            if (!drawing) {
                out.moveTo(p0);
                drawing = true;
            }
            out.lineTo(p1);
        }
    }
    return out;
}

// Blending needs the same kinds of element in the same order, as two rounded rects with radii
// above zero have. There t is not clamped, so values outside 0..1 go past the two shapes.
Path Path::interpolated(const Path& to, double t) const
{
    bool same = m_elements.size() == to.m_elements.size();
    for (size_t i = 0; same && i < m_elements.size(); ++i)
        same = m_elements[i].kind == to.m_elements[i].kind;
    if (!same)
        return t >= 0.5 ? to : *this;
    Path out = *this;
    auto mix = [t](Point a, Point b) { return a + (b - a) * t; };
    for (size_t i = 0; i < m_elements.size(); ++i) {
        out.m_elements[i].p = mix(m_elements[i].p, to.m_elements[i].p);
        out.m_elements[i].c1 = mix(m_elements[i].c1, to.m_elements[i].c1);
        out.m_elements[i].c2 = mix(m_elements[i].c2, to.m_elements[i].c2);
    }
    out.m_start = mix(m_start, to.m_start);
    out.m_current = mix(m_current, to.m_current);
    return out;
}

}

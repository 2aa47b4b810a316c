/*
 * Paints a linear gradient over a layer's bounds and exposes its four properties both as setters
 * and by string key. Each setter hands its key, member and new value to change(), and the
 * key-based setter goes through the same setters, so both routes have one effect. Keys not handled
 * here go on to Layer. Drawing reads the members only and runs after the base layer's own drawing,
 * so the gradient lies on top of it.
 */
#include <UI/GradientLayer.h>
#include <UI/GraphicsContext.h>
#include <cairo.h>

namespace ui {

void GradientLayer::setColors(const std::vector<Color>& c) { change("colors", m_colors, c); }
void GradientLayer::setLocations(const std::vector<double>& l) { change("locations", m_locations, l); }
void GradientLayer::setStartPoint(const Point& p) { change("startPoint", m_startPoint, p); }
void GradientLayer::setEndPoint(const Point& p) { change("endPoint", m_endPoint, p); }

void GradientLayer::drawInContext(GraphicsContext& context) const
{
    Layer::drawInContext(context);
    if (m_colors.empty())
        return;
    const Rect& b = bounds();
    cairo_t* cr = context.cairo();
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(b.x() + m_startPoint.x * b.width(), b.y() + m_startPoint.y * b.height(),
                                    b.x() + m_endPoint.x * b.width(), b.y() + m_endPoint.y * b.height());
    // Locations count only when there is one for each colour; otherwise all of them are ignored.
    // Three colours then get offsets 0, 0.5 and 1. A single colour takes 0, which avoids dividing
    // by zero.
    bool useLocations = m_locations.size() == m_colors.size();
    for (size_t i = 0; i < m_colors.size(); ++i) {
        double offset = useLocations ? m_locations[i]
                        : m_colors.size() == 1 ? 0.0
                                               : static_cast<double>(i) / static_cast<double>(m_colors.size() - 1);
        const Color& c = m_colors[i];
        // The pattern goes straight to cairo, so the context's alpha has to be multiplied in here.
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.red, c.green, c.blue, c.alpha * context.alpha());
    }
    cairo_save(cr);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

LayerValue GradientLayer::valueForKey(const std::string& key) const
{
    if (key == "colors") return m_colors;
    if (key == "locations") return m_locations;
    if (key == "startPoint") return m_startPoint;
    if (key == "endPoint") return m_endPoint;
    return Layer::valueForKey(key);
}

// A known key with a value of the wrong type returns false and leaves the property unchanged; it
// is not offered to Layer.
bool GradientLayer::setValueForKey(const std::string& key, const LayerValue& v)
{
    if (key == "colors") {
        if (auto* c = std::get_if<std::vector<Color>>(&v))
            return setColors(*c), true;
        return false;
    }
    if (key == "locations") {
        if (auto* l = std::get_if<std::vector<double>>(&v))
            return setLocations(*l), true;
        return false;
    }
    if (key == "startPoint" || key == "endPoint") {
        auto* p = std::get_if<Point>(&v);
        if (!p)
            return false;
        key == "startPoint" ? setStartPoint(*p) : setEndPoint(*p);
        return true;
    }
    return Layer::setValueForKey(key, v);
}

}

/*
 * Draws a path as fill and stroke over what Layer draws, and lets the path, colours and numbers be
 * read and set by key. The setters for those pass their key and field to change, while the ones
 * for cap, join and fill rule compare for themselves and call noteChange. Writes by key end in the
 * same setters, so both ways of setting a value have the same effect.
 */
#include <UI/ShapeLayer.h>
#include <algorithm>

namespace ui {

void ShapeLayer::setPath(const Path& path) { change("path", m_path, path); }
void ShapeLayer::setFillColor(const Color& c) { change("fillColor", m_fillColor, c); }
void ShapeLayer::setStrokeColor(const Color& c) { change("strokeColor", m_strokeColor, c); }
void ShapeLayer::setLineWidth(double w) { change("lineWidth", m_lineWidth, w); }
void ShapeLayer::setMiterLimit(double v) { change("miterLimit", m_miterLimit, v); }
void ShapeLayer::setStrokeStart(double v) { change("strokeStart", m_strokeStart, v); }
void ShapeLayer::setStrokeEnd(double v) { change("strokeEnd", m_strokeEnd, v); }

void ShapeLayer::setLineCap(LineCap cap)
{
    if (m_lineCap != cap) {
        m_lineCap = cap;
        noteChange();
    }
}

void ShapeLayer::setLineJoin(LineJoin join)
{
    if (m_lineJoin != join) {
        m_lineJoin = join;
        noteChange();
    }
}

void ShapeLayer::setEvenOddFill(bool on)
{
    if (m_evenOdd != on) {
        m_evenOdd = on;
        noteChange();
    }
}

void ShapeLayer::drawInContext(GraphicsContext& context) const
{
    // The base goes first, then fill, then stroke, so the stroke lies over the fill's edge.
    Layer::drawInContext(context);
    if (m_path.isEmpty())
        return;
    if (!m_fillColor.isClear()) {
        context.setFillColor(m_fillColor);
        context.fillPath(m_path, m_evenOdd);
    }
    double from = std::clamp(m_strokeStart, 0.0, 1.0);
    double to = std::clamp(m_strokeEnd, 0.0, 1.0);
    // A start at or past the end, such as 0.7 and 0.3, leaves no stroke.
    if (m_strokeColor.isClear() || m_lineWidth <= 0 || to <= from)
        return;
    context.setStrokeColor(m_strokeColor);
    context.setLineWidth(m_lineWidth);
    context.setLineCap(m_lineCap);
    context.setLineJoin(m_lineJoin);
    context.setMiterLimit(m_miterLimit);
    // The full range strokes the path as it is, without asking for a trimmed one.
    context.strokePath(from == 0 && to == 1 ? m_path : m_path.trimmed(from, to));
}

LayerValue ShapeLayer::valueForKey(const std::string& key) const
{
    if (key == "path") return m_path;
    if (key == "fillColor") return m_fillColor;
    if (key == "strokeColor") return m_strokeColor;
    if (key == "lineWidth") return m_lineWidth;
    if (key == "miterLimit") return m_miterLimit;
    if (key == "strokeStart") return m_strokeStart;
    if (key == "strokeEnd") return m_strokeEnd;
    // Cap, join and fill rule have no key here, so asking for them also falls through to Layer.
    return Layer::valueForKey(key);
}

// A key known here with a value of the wrong type gives false and changes nothing; Layer is asked
// only about the other keys.
bool ShapeLayer::setValueForKey(const std::string& key, const LayerValue& v)
{
    if (key == "path") {
        if (auto* p = std::get_if<Path>(&v))
            return setPath(*p), true;
        return false;
    }
    if (key == "fillColor" || key == "strokeColor") {
        auto* c = std::get_if<Color>(&v);
        if (!c)
            return false;
        key == "fillColor" ? setFillColor(*c) : setStrokeColor(*c);
        return true;
    }
    if (key == "lineWidth" || key == "miterLimit" || key == "strokeStart" || key == "strokeEnd") {
        // get_if does not convert: a value held as a type other than double is refused.
        auto* d = std::get_if<double>(&v);
        if (!d)
            return false;
        if (key == "lineWidth") setLineWidth(*d);
        else if (key == "miterLimit") setMiterLimit(*d);
        else if (key == "strokeStart") setStrokeStart(*d);
        else setStrokeEnd(*d);
        return true;
    }
    return Layer::setValueForKey(key, v);
}

}

// Testery/Diagnostic-3903/TouchResponsePixel.h
#pragma once
#include <Core/Object.h>
#include <UI/Geometry.h>
#include <string>

// One region of the touch response test's touch map, in screen pixels: its top-left corner and its size.
class TouchResponsePixel : public core::Object {
public:
    TouchResponsePixel(float x, float y, float width, float height) : m_x(x), m_y(y), m_width(width), m_height(height)
    {
    }

    float x() const { return m_x; }
    float y() const { return m_y; }
    float width() const { return m_width; }
    float height() const { return m_height; }

    // The region in points of a screen with `scale` pixels per point.
    ui::Rect frameInPoints(double scale) const;

    std::string description() const override;

private:
    float m_x, m_y, m_width, m_height;
};

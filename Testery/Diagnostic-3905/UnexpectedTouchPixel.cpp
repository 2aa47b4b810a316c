/*
 * Divides a region's four pixel values by the screen scale to get points, and formats the
 * undivided values as text.
 */
#include <Testery/Diagnostic-3905/UnexpectedTouchPixel.h>

#include <Core/Format.h>

ui::Rect UnexpectedTouchPixel::frameInPoints(double scale) const
{
    // At scale 2, 100 pixels become 50 points.
    return {m_x / scale, m_y / scale, m_width / scale, m_height / scale};
}

std::string UnexpectedTouchPixel::description() const
{
    return core::format("<UnexpectedTouchPixel %g,%g %gx%g>", static_cast<double>(m_x), static_cast<double>(m_y),
                        static_cast<double>(m_width), static_cast<double>(m_height));
}

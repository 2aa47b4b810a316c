/*
 * Divides a pixel region by the screen's scale to get points: 100,50 40x20 at scale 2 becomes
 * 50,25 20x10.
 */
#include <Testery/Diagnostic-3903/TouchResponsePixel.h>

#include <Core/Format.h>

ui::Rect TouchResponsePixel::frameInPoints(double scale) const
{
    return {m_x / scale, m_y / scale, m_width / scale, m_height / scale};
}

std::string TouchResponsePixel::description() const
{
    return core::format("<TouchResponsePixel %g,%g %gx%g>", static_cast<double>(m_x), static_cast<double>(m_y),
                        static_cast<double>(m_width), static_cast<double>(m_height));
}

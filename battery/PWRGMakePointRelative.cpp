/*
 * Resolves sign-coded coordinates by adding the free space, container extent less item extent, to
 * those counted from the far edge.
 */
#include <battery/PWRGMakePointRelative.h>
#include <cmath>

ui::Point PWRGMakePointRelative(ui::Point point, const ui::Rect& rect, ui::Size size)
{
    // A test for less than zero would miss -0.0, which means flush with the far edge.
    double x = std::signbit(point.x) ? point.x + (rect.width() - size.width) : point.x;
    double y = std::signbit(point.y) ? point.y + (rect.height() - size.height) : point.y;
    return {rect.x() + x, rect.y() + y};
}

ui::Rect PWRGRelativeRect(const ui::Rect& rect, const ui::Rect& container)
{
    return {PWRGMakePointRelative(rect.origin, container, rect.size), rect.size};
}

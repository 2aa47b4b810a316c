// battery/PWRGMakePointRelative.h
#pragma once
#include <UI/Geometry.h>

// Relative coordinates: a coordinate whose sign bit is set (any negative number, negative zero too) counts from
// the far edge of the containing rectangle (right edge to the item's right edge, bottom edge to the item's
// bottom edge); one whose sign bit is clear counts from the left or top edge.

// The point made absolute in `rect` for an item of `size` sitting at it.
ui::Point PWRGMakePointRelative(ui::Point point, const ui::Rect& rect, ui::Size size);
// `rect` with its origin made absolute in `container`, its size kept.
ui::Rect PWRGRelativeRect(const ui::Rect& rect, const ui::Rect& container);

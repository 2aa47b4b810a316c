// quicksettings/KPRFPlatter.h
#pragma once
#include <UI/Color.h>
#include <UI/Geometry.h>
#include <memory>

namespace ui {
class Image;
}

// A platter: an image of the size at the main screen's scale, transparent but for a filled rounded rectangle
// over the whole image, in the colour, with the corner radius given as a fraction of the height (0.5 gives a
// pill with round ends). Counts every platter made, so that tests and benchmarks see what is redrawn.
std::shared_ptr<ui::Image> KPRFMakePlatter(const ui::Size& size, const ui::Color& color, double radiusFraction = 0.5);
uint64_t KPRFPlattersMade();

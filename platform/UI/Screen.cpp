#include <UI/Layer.h>
#include <UI/Screen.h>

#include <Hardware/DeviceIdentity.h>
#include <Hardware/Displays.h>
#include <cmath>

namespace ui {

namespace {
std::shared_ptr<Screen>& storage()
{
    static std::shared_ptr<Screen> screen;
    return screen;
}
}

std::shared_ptr<Screen> Screen::mainScreen()
{
    auto& s = storage();
    if (!s)
        s = std::make_shared<Screen>(kRegularSize, 2.0);
    return s;
}

void Screen::setMainScreen(std::shared_ptr<Screen> screen) { storage() = std::move(screen); }

void Screen::configureMainScreenForDevice()
{
    if (auto geometry = hw::Displays::shared()->screen(); geometry && geometry->width > 0 && geometry->height > 0) {
        setMainScreen(std::make_shared<Screen>(Size{geometry->width, geometry->height}, geometry->scale));
        return;
    }
    setMainScreen(std::make_shared<Screen>(hw::DeviceIdentity::shared()->variant() == 0 ? kCompactSize : kRegularSize, 2.0));
}

double Screen::ceilToPixels(double points) const
{
    // A hair of tolerance so that lengths computed as exact pixel multiples do not round up a whole pixel.
    return std::ceil(points * m_scale - 1e-6) / m_scale;
}

void Screen::setDefaultTransform(const AffineTransform& transform)
{
    if (transform == m_defaultTransform)
        return;
    m_defaultTransform = transform;
    Layer::noteAnimationChange();   // the screen looks different: the next picture is taken
}

double Screen::roundToPixels(double points) const { return std::round(points * m_scale) / m_scale; }

}

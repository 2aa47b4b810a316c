// platform/UI/Screen.h
#pragma once
#include <UI/AffineTransform.h>
#include <UI/Geometry.h>
#include <memory>

namespace ui {

// The watch's display: size in points and pixels per point. The main screen is the regular watch's (184 x 224
// points at 2x) until the device profile or a test sets another.
class Screen {
public:
    Screen(const Size& size, double scale) : m_size(size), m_scale(scale) {}
    static constexpr Size kRegularSize{184, 224};
    static constexpr Size kCompactSize{162, 197};

    static std::shared_ptr<Screen> mainScreen();
    static void setMainScreen(std::shared_ptr<Screen> screen);   // test seam and device profile; empty resets
    // Sizes the main screen for the watch this process runs on: the device profile's display geometry when it
    // names one, otherwise the compact (variant 0) or regular watch's screen at 2x.
    static void configureMainScreenForDevice();

    Rect bounds() const { return {0, 0, m_size.width, m_size.height}; }
    double scale() const { return m_scale; }
    // Pixels per point of the panel itself; the same as scale() on every simulated watch (nothing is zoomed).
    double nativeScale() const { return m_scale; }
    Size pixelSize() const { return {m_size.width * m_scale, m_size.height * m_scale}; }
    void setSize(const Size& size) { m_size = size; }
    void setScale(double scale) { m_scale = scale > 0 ? scale : 1; }

    // A transform the whole screen is shown through, about its centre (the system's scene rotation when the
    // watch is worn the other way round); identity by default. The renderer applies it to the composed windows.
    const AffineTransform& defaultTransform() const { return m_defaultTransform; }
    void setDefaultTransform(const AffineTransform& transform);

    // Rounds a length up to whole pixels of this screen (how text and images are measured for layout).
    double ceilToPixels(double points) const;
    double roundToPixels(double points) const;

private:
    Size m_size;
    double m_scale;
    AffineTransform m_defaultTransform;
};

}

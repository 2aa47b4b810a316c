/*
 * Draws the mark from two shape layers and the optional bar from two nested views. The constructor
 * places everything once, in proportion to the frame it is given; after that, setProgress changes
 * only the inner bar's width.
 */
#include <Vestan/VSProgressWindow.h>

#include <UI/Screen.h>
#include <UI/ShapeLayer.h>
#include <algorithm>

std::shared_ptr<VSProgressWindow> VSProgressWindow::create(bool showsProgressBar, double level)
{
    return std::make_shared<VSProgressWindow>(ui::Screen::mainScreen()->bounds(), showsProgressBar, level);
}

VSProgressWindow::VSProgressWindow(const ui::Rect& frame, bool showsProgressBar, double level)
    : ui::Window(frame), m_showsProgressBar(showsProgressBar)
{
    setWindowLevel(level);
    setSystemOverlay(true);
    setBackgroundColor(ui::Color::blackColor());
    // The mark: a white ring with a dot, centred a little above the middle.
    double size = std::min(frame.width(), frame.height()) * 0.3;
    ui::Rect markFrame{(frame.width() - size) / 2, (frame.height() - size) / 2 - size * 0.2, size, size};
    auto mark = std::make_shared<ui::View>(markFrame);
    auto ring = ui::ShapeLayer::create();
    ring->setFrame({0, 0, size, size});
    ring->setPath(ui::Path::ellipse({size * 0.08, size * 0.08, size * 0.84, size * 0.84}));
    // A fully transparent fill leaves the middle open, so only the stroke shows as a ring.
    ring->setFillColor(ui::Color(0, 0, 0, 0));
    ring->setStrokeColor(ui::Color::whiteColor());
    ring->setLineWidth(size * 0.1);
    mark->layer()->addSublayer(ring);
    auto dot = ui::ShapeLayer::create();
    dot->setFrame({0, 0, size, size});
    // An inset of 0.38 plus half of 0.24 is 0.5, which puts the dot at the ring's centre.
    dot->setPath(ui::Path::ellipse({size * 0.38, size * 0.38, size * 0.24, size * 0.24}));
    dot->setFillColor(ui::Color::whiteColor());
    mark->layer()->addSublayer(dot);
    addSubview(mark);
    if (showsProgressBar) {
        double width = frame.width() * 0.5;
        // Starting 1.4 sizes below the mark's top leaves a gap of 0.4 sizes under it.
        auto track = std::make_shared<ui::View>(ui::Rect{(frame.width() - width) / 2, markFrame.y() + size * 1.4, width, 4});
        track->setBackgroundColor(ui::Color(0.3, 0.3, 0.3, 1));
        m_bar = std::make_shared<ui::View>(ui::Rect{0, 0, 0, 4});
        m_bar->setBackgroundColor(ui::Color::whiteColor());
        track->addSubview(m_bar);
        addSubview(track);
    }
}

void VSProgressWindow::setProgress(double progress)
{
    // Values out of range are pulled to the nearest end, and the result is kept even when there is
    // no bar to draw.
    m_progress = std::clamp(progress, 0.0, 1.0);
    if (m_bar)
        if (auto track = m_bar->superview())
            m_bar->setFrame({0, 0, track->bounds().width() * m_progress, 4});
}

/*
 * Fills a rounded rectangle of one colour in a fresh bitmap and returns it as an image, adding one
 * to a process-wide atomic count at each call.
 */
#include <UI/GraphicsContext.h>
#include <UI/Image.h>
#include <UI/Path.h>
#include <UI/Screen.h>
#include <atomic>
#include <quicksettings/KPRFPlatter.h>

namespace {
std::atomic<uint64_t> g_made{0};
}

std::shared_ptr<ui::Image> KPRFMakePlatter(const ui::Size& size, const ui::Color& color, double radiusFraction)
{
    ++g_made;
    double scale = ui::Screen::mainScreen()->scale();
    // The bitmap is at least 1 by 1, even for a view without a size yet; the path keeps the real
    // size.
    ui::Size drawn{std::max(size.width, 1.0), std::max(size.height, 1.0)};
    auto context = ui::GraphicsContext::createBitmap(drawn, scale, false);
    context->setFillColor(color);
    context->fillPath(ui::Path::roundedRect({0, 0, size.width, size.height}, size.height * radiusFraction));
    return context->makeImage();
}

uint64_t KPRFPlattersMade()
{
    return g_made.load();
}

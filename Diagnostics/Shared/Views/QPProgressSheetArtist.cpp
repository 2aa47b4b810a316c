// Diagnostics/Shared/Views/QPProgressSheetArtist.cpp
#include <Diagnostics/Shared/Views/QPProgressIndicatorView.h>
#include <Diagnostics/Shared/Views/QPProgressSheetArtist.h>
#include <UI/GraphicsContext.h>
#include <UI/Path.h>
#include <cmath>
#include <functional>

namespace {

// At 2x the half-point frame sizes become whole pixels (27 by 29.5 points is 54 by 59), so
// neighbouring frames meet on a pixel edge.
constexpr double kScale = 2;
constexpr int kSpokes = 12;

using FrameDrawer = std::function<void(ui::GraphicsContext&, const ui::Rect& frame, int index)>;

std::shared_ptr<ui::Image> drawFrames(const ui::Size& frameSize, int frames, const FrameDrawer& draw)
{
    auto context = ui::GraphicsContext::createBitmap({frameSize.width * frames, frameSize.height}, kScale);
    for (int f = 0; f < frames; ++f) {
        ui::Rect frame{frameSize.width * f, 0, frameSize.width, frameSize.height};
        // The clip keeps strokes out of the neighbouring frames. It has to be undone after each
        // frame, because clips intersect and the next frame would otherwise have nothing left to
        // draw into.
        context->save();
        context->clipToRect(frame);
        draw(*context, frame, f);
        context->restore();
    }
    return context->makeImage();
}

// Twelve spokes around the centre; the spoke at `head` is brightest and the ones behind it fade. `reach`
// (0..1) grows the spokes out of the centre while the spinner starts.
void drawSpokes(ui::GraphicsContext& c, const ui::Rect& frame, double head, double reach, double alpha)
{
    const double radius = std::min(frame.width(), frame.height()) / 2 - 1;
    const double inner = radius * 0.45, outer = inner + (radius - inner) * reach;
    // The floor of 1 matters for the smallest spinner: its radius of 3.5 would give a line of
    // 0.63.
    c.setLineWidth(std::max(1.0, radius * 0.18));
    c.setLineCap(ui::LineCap::Round);
    for (int i = 0; i < kSpokes; ++i) {
        // Adding kSpokes keeps the remainder from going negative. With the head at 0, spoke 11 is
        // 1 behind and has brightness 0.93, while spoke 1 is 11 behind and has 0.27.
        double behind = std::fmod(head - i + kSpokes, kSpokes);
        double brightness = 1 - behind / kSpokes * 0.8;
        // Subtracting a quarter turn puts spoke 0 at the top.
        double angle = 2 * ui::kPi * i / kSpokes - ui::kPi / 2;
        ui::Path spoke;
        spoke.moveTo({frame.midX() + std::cos(angle) * inner, frame.midY() + std::sin(angle) * inner});
        spoke.lineTo({frame.midX() + std::cos(angle) * outer, frame.midY() + std::sin(angle) * outer});
        c.setStrokeColor(ui::Color::white(1, brightness * alpha));
        c.strokePath(spoke);
    }
}

// The determinate ring: a dim track and a bright arc from the top, clockwise, over `fraction` of the circle.
void drawRing(ui::GraphicsContext& c, const ui::Rect& frame, double fraction, double trackAlpha)
{
    // Half of the 3-point line plus 1 point of margin keeps the stroke inside the frame; a width
    // of 27 gives a radius of 11.
    const double radius = std::min(frame.width(), frame.height()) / 2 - 2.5;
    const ui::Point centre{frame.midX(), frame.midY()};
    c.setLineWidth(3);
    c.setLineCap(ui::LineCap::Round);
    c.setStrokeColor(ui::Color::white(1, 0.25 * trackAlpha));
    c.strokePath(ui::Path::ellipse({centre.x - radius, centre.y - radius, radius * 2, radius * 2}));
    // With no fraction the track stands alone, as the transition sheet needs.
    if (fraction <= 0)
        return;
    const double start = -ui::kPi / 2;
    c.setStrokeColor(ui::Color::whiteColor());
    c.strokePath(ui::Path::arc(centre, radius, start, start + 2 * ui::kPi * fraction, true));
}

std::shared_ptr<ui::Image> spinnerSheet(int style)
{
    const auto size = QPProgressIndicatorView::sizeForStyle(style);
    return drawFrames(size, QPProgressIndicatorView::kIndeterminateFrames, [](auto& c, const auto& frame, int f) {
        // The head moves 1.5 spokes a frame up to 10.5 at frame 7, then reaches 12 at frame 8.
        // From there it moves 0.8 a frame to 23.2 at frame 22; one more step would be 24, the same
        // position as 12, so the turn repeats without a jump.
        if (f < 8)
            drawSpokes(c, frame, f * 1.5, (f + 1) / 8.0, (f + 1) / 8.0);   // spin-up: spokes grow and brighten
        else
            drawSpokes(c, frame, 12 + (f - 8) * kSpokes / 15.0, 1, 1);      // one turn in 15 frames
    });
}

}

std::shared_ptr<ui::Image> QPProgressSheetArtist::drawSheet(const std::string& name)
{
    using V = QPProgressIndicatorView;
    if (name == V::kIndeterminateSheet)
        return spinnerSheet(0);
    if (name == V::kMediumSheet)
        return spinnerSheet(1);
    if (name == V::kSmallSheet)
        return spinnerSheet(2);
    // The transition and ring sheets exist in the size of style 0 alone.
    const auto size = V::sizeForStyle(0);
    if (name == V::kTransitionSheet) {
        return drawFrames(size, V::kTransitionFrames, [](auto& c, const auto& frame, int f) {
            // Dividing by 32 makes t reach exactly 1 on the last frame, which then shows the full
            // track and no spokes.
            double t = f / double(V::kTransitionFrames - 1);   // spokes fade as the track comes in
            drawSpokes(c, frame, f * 0.5, 1 - t, 1 - t);
            drawRing(c, frame, 0, t);
        });
    }
    if (name == V::kDeterminateSheet) {
        // Frame 0 already shows 1/135 of the circle and frame 134 the whole, which is why a
        // value's frame is its share of 135 less 1.
        return drawFrames(size, V::kDeterminateFrames, [](auto& c, const auto& frame, int f) {
            drawRing(c, frame, (f + 1) / double(V::kDeterminateFrames), 1);
        });
    }
    return {};
}

bool QPProgressSheetArtist::writeSheets(const std::string& folder)
{
    using V = QPProgressIndicatorView;
    for (const char* name : {V::kIndeterminateSheet, V::kTransitionSheet, V::kDeterminateSheet, V::kMediumSheet,
                             V::kSmallSheet}) {
        auto sheet = drawSheet(name);
        // Stops at the first failure; sheets written before it stay in the folder.
        if (!sheet || !sheet->writePNG(folder + "/" + name))
            return false;
    }
    return true;
}

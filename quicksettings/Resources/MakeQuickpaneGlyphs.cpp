// quicksettings/Resources/MakeQuickpaneGlyphs.cpp
// Build step: draws the glance's glyphs (white on transparent, at 2x) into the resource folder named on the
// command line.
#include <UI/GraphicsContext.h>
#include <UI/Image.h>
#include <UI/Path.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {
using Draw = std::function<void(ui::GraphicsContext&)>;

// Draws one glyph into a bitmap of its own and writes it as a PNG. The size is in points and the
// scale is 2, so a 24 by 24 glyph becomes 48 by 48 pixels, which the "@2x" in the file name stands
// for. Gives false when the image cannot be made or written.
bool write(const std::string& folder, const std::string& name, ui::Size size, const Draw& draw)
{
    auto context = ui::GraphicsContext::createBitmap(size, 2, false);
    // Each glyph starts from these settings. A draw function may change them without putting them
    // back, because the context ends with its glyph.
    context->setFillColor(ui::Color::whiteColor());
    context->setStrokeColor(ui::Color::whiteColor());
    context->setLineWidth(2);
    context->setLineCap(ui::LineCap::Round);
    draw(*context);
    auto image = context->makeImage();
    return image && image->writePNG(folder + "/" + name + "@2x.png");
}

void airplane(ui::GraphicsContext& c)
{
    c.fillPath(ui::Path::polygon({{11, 1}, {13, 1}, {13.5, 8}, {22, 13}, {22, 15}, {13.5, 12.5}, {13, 19}, {16, 21.5},
                        {16, 23}, {12, 22}, {8, 23}, {8, 21.5}, {11, 19}, {10.5, 12.5}, {2, 15}, {2, 13},
                        {10.5, 8}}));
}

// The shackle's half circle is centred on the body's top edge (y = 10) with radius 5, so its ends,
// at x = 7 and x = 17, meet the body without a gap.
void lock(ui::GraphicsContext& c)
{
    c.fillPath(ui::Path::roundedRect({4, 10, 16, 12}, 2));
    c.strokePath(ui::Path::arc({12, 10}, 5, M_PI, 0, false));
}

// The diamond gives the drop its point and the ellipse its round belly. Both span x from 6 to 18
// and end at y = 22, so they must be moved together.
void waterLock(ui::GraphicsContext& c)
{
    c.fillPath(ui::Path::polygon({{12, 2}, {18, 12}, {12, 22}, {6, 12}}));
    c.fillEllipse({6, 9, 12, 13});
}

void moon(ui::GraphicsContext& c)
{
    // A crescent: the outer arc of a disc, back along a smaller arc inside it.
    ui::Path path;
    // Goes from 45 to 315 degrees in 32 steps. The sine is subtracted because y grows downward.
    // Halfway, at i = 16, the outer arc is at (3, 12) and the inner one at (8, 9).
    for (int i = 0; i <= 32; ++i) {
        double a = M_PI * 0.25 + (M_PI * 1.5) * i / 32;
        ui::Point p{12 + 9 * std::cos(a), 12 - 9 * std::sin(a)};
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    // Runs the same angles backwards, so the outline turns round at the lower horn and close()
    // joins the upper one. Running forwards would draw a line across the moon.
    for (int i = 32; i >= 0; --i) {
        double a = M_PI * 0.25 + (M_PI * 1.5) * i / 32;
        path.lineTo({15 + 7 * std::cos(a), 9 - 7 * std::sin(a)});
    }
    path.close();
    c.fillPath(path, true);
}

void bell(ui::GraphicsContext& c)
{
    c.fillPath(ui::Path::polygon({{12, 2}, {18, 8}, {18, 16}, {21, 19}, {3, 19}, {6, 16}, {6, 8}}));
    c.fillEllipse({10, 19, 4, 4});
}

void bellOff(ui::GraphicsContext& c)
{
    bell(c);
    c.setLineWidth(2.5);
    c.strokePath(ui::Path::polygon({{3, 3}, {21, 21}}));
}

// The two arcs share a centre and reach 0.6 radians to either side of the horizontal, one to the
// right and one to the left of the handset.
void ping(ui::GraphicsContext& c)
{
    c.fillPath(ui::Path::roundedRect({8, 2, 9, 20}, 2));
    c.strokePath(ui::Path::arc({12, 12}, 9, -0.6, 0.6, false));
    c.strokePath(ui::Path::arc({12, 12}, 9, M_PI - 0.6, M_PI + 0.6, false));
}

void theater(ui::GraphicsContext& c)
{
    c.fillEllipse({2, 4, 11, 13});
    c.fillEllipse({11, 7, 11, 13});
}

void record(ui::GraphicsContext& c)
{
    c.strokePath(ui::Path::ellipse({3, 3, 18, 18}));
    c.fillEllipse({7, 7, 10, 10});
}

void kolvu(ui::GraphicsContext& c)
{
    c.strokePath(ui::Path::polygon({{2, 12}, {7, 12}, {10, 4}, {14, 20}, {17, 12}, {22, 12}}));
}

// The coordinates are laid out on a 24-point grid and scaled to the size: at 18, s is 0.75 and the
// triangle's tip (12, 11) lands on (9, 8.25). The line width is not scaled.
void beamora(ui::GraphicsContext& c, double size)
{
    double s = size / 24;
    c.fillPath(ui::Path::polygon({{4 * s, 20 * s}, {20 * s, 20 * s}, {12 * s, 11 * s}}));
    c.strokePath(ui::Path::arc({12 * s, 11 * s}, 8 * s, M_PI + 0.5, 2 * M_PI - 0.5, false));
}

void phone(ui::GraphicsContext& c, bool crossed)
{
    c.fillPath(ui::Path::roundedRect({3, 0, 8, 14}, 1.5));
    if (crossed) {
        c.setLineWidth(1.5);
        c.strokePath(ui::Path::polygon({{1, 1}, {13, 13}}));
    }
}

// The two outer ellipses and the rectangle end at y = 12, which gives the cloud its flat base; the
// rectangle fills the gap below the middle ellipse.
void cloud(ui::GraphicsContext& c)
{
    c.fillEllipse({0, 4, 8, 8});
    c.fillEllipse({4, 1, 9, 9});
    c.fillEllipse({9, 5, 7, 7});
    c.fillRect({4, 8, 8, 4});
}
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const ui::Size glyph{24, 24};
    bool ok = true;
    // The &= does not short-circuit: after a failure the remaining glyphs are still written, and
    // one failure is enough for exit code 1.
    ok &= write(folder, "Airplane", glyph, airplane);
    ok &= write(folder, "Lock", glyph, lock);
    ok &= write(folder, "WaterLock", glyph, waterLock);
    ok &= write(folder, "Moon", glyph, moon);
    // The names tell the state of silence, not of the bell: "Silence" is the struck-out bell,
    // "SilenceOff" the plain one.
    ok &= write(folder, "Silence", glyph, bellOff);
    ok &= write(folder, "SilenceOff", glyph, bell);
    ok &= write(folder, "Ping", glyph, ping);
    ok &= write(folder, "Theater", glyph, theater);
    ok &= write(folder, "compact_kolvu", {20, 20}, kolvu);
    ok &= write(folder, "regular_kolvu", glyph, kolvu);
    ok &= write(folder, "compact_record", {20, 20}, record);
    ok &= write(folder, "regular_record", glyph, record);
    ok &= write(folder, "Beamora", glyph, [](ui::GraphicsContext& c) { beamora(c, 24); });
    ok &= write(folder, "Beamora-small", {18, 18}, [](ui::GraphicsContext& c) { beamora(c, 18); });
    ok &= write(folder, "Connected-Phone", {14, 14}, [](ui::GraphicsContext& c) { phone(c, false); });
    ok &= write(folder, "Disconnected-Phone", {14, 14}, [](ui::GraphicsContext& c) { phone(c, true); });
    ok &= write(folder, "Connected-Cloud", {16, 13}, cloud);
    if (!ok) {
        std::fprintf(stderr, "could not write the glyphs into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

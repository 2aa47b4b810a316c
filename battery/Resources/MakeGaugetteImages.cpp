// battery/Resources/MakeGaugetteImages.cpp
// Build step: draws the battery glance's images (at 2x) into the resource folder named on the command line.
#include <UI/GraphicsContext.h>
#include <UI/Image.h>
#include <UI/Path.h>
#include <cstdio>
#include <functional>
#include <string>

namespace {
using Draw = std::function<void(ui::GraphicsContext&)>;

bool write(const std::string& folder, const std::string& file, ui::Size size, const Draw& draw)
{
    auto context = ui::GraphicsContext::createBitmap(size, 2, false);
    context->setFillColor(ui::Color::whiteColor());
    context->setStrokeColor(ui::Color::whiteColor());
    context->setLineWidth(1.5);
    context->setLineCap(ui::LineCap::Round);
    draw(*context);
    auto image = context->makeImage();
    return image && image->writePNG(folder + "/" + file);
}

// A lightning bolt filling the box.
ui::Path bolt(const ui::Rect& r)
{
    auto at = [&](double fx, double fy) { return ui::Point{r.x() + r.width() * fx, r.y() + r.height() * fy}; };
    return ui::Path::polygon({at(0.62, 0), at(0.1, 0.58), at(0.46, 0.58), at(0.36, 1), at(0.9, 0.4), at(0.54, 0.4)});
}

// An earbud: a round head with a stem, facing left or right.
void earbud(ui::GraphicsContext& c, ui::Size size, bool left)
{
    double w = size.width, h = size.height;
    double head = w * 0.9;
    double headX = left ? w - head : 0;
    c.fillEllipse({headX, 0, head, head});
    double stemW = w * 0.36;
    double stemX = left ? w * 0.08 : w - w * 0.08 - stemW;
    c.fillPath(ui::Path::roundedRect({stemX, head * 0.5, stemW, h - head * 0.5}, stemW / 2));
}
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeGaugetteImages FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    // The watch's charge icon, drawn over the ring: a bolt while charging, a bolt in a full disc when charged.
    ok &= write(folder, "ChargingBolt@2x.png", {35, 35}, [](ui::GraphicsContext& c) {
        c.setFillColor(ui::Color::systemGreenColor());
        c.fillPath(bolt({12.5, 9.5, 10, 16}));
    });
    ok &= write(folder, "Charged@2x.png", {35, 35}, [](ui::GraphicsContext& c) {
        c.setFillColor(ui::Color::systemGreenColor());
        c.fillEllipse({9.5, 9.5, 16, 16});
        c.setFillColor(ui::Color::blackColor());
        c.fillPath(bolt({14, 11.5, 7, 12}));
    });
    // The power-reserve knob's glyph (a template): the power symbol.
    ok &= write(folder, "NewEcoButton@2x.png", {22, 22}, [](ui::GraphicsContext& c) {
        c.setLineWidth(2.5);
        c.strokePath(ui::Path::arc({11, 12}, 7.5, -1.05, 4.19, false));
        c.fillPath(ui::Path::roundedRect({9.75, 1.5, 2.5, 10}, 1.25));
    });
    // The gauges' charging bolt.
    ok &= write(folder, "BatteryBolt@2x.png", {6, 11}, [](ui::GraphicsContext& c) { c.fillPath(bolt({0, 0, 6, 11})); });
    // The battery glyph: its shell and its insides (drawn flat in a colour by the glyph view).
    ok &= write(folder, "Black_BatteryDrainingBG@2x.png", {24.5, 12}, [](ui::GraphicsContext& c) {
        c.setLineWidth(1);
        c.strokePath(ui::Path::roundedRect({0.5, 0.5, 21, 11}, 2.5));
        c.fillPath(ui::Path::roundedRect({22.5, 3.5, 2, 5}, 1));
    });
    ok &= write(folder, "Black_BatteryDrainingInsides@2x.png", {24.5, 12},
                [](ui::GraphicsContext& c) { c.fillPath(ui::Path::roundedRect({1.5, 1.5, 19, 9}, 1.5)); });
    // Earbuds of the plain rows and of the power glance's rows.
    for (bool left : {true, false}) {
        const char* side = left ? "L" : "R";
        ok &= write(folder, std::string("earbud") + side + "@2x.png", {12, 24},
                    [left](ui::GraphicsContext& c) { earbud(c, {12, 24}, left); });
        ok &= write(folder, std::string("Earbud_") + side + "_compact-r227@2x.png", {17, 33},
                    [left](ui::GraphicsContext& c) { earbud(c, {17, 33}, left); });
        ok &= write(folder, std::string("Earbud_") + side + "_regular-r227@2x.png", {20, 38},
                    [left](ui::GraphicsContext& c) { earbud(c, {20, 38}, left); });
    }
    return ok ? 0 : 1;
}

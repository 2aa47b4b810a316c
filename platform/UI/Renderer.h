// platform/UI/Renderer.h
#pragma once
#include <UI/Geometry.h>
#include <memory>

namespace ui {

class GraphicsContext;
class Image;
class Layer;
class View;

// Draws layer trees: each layer as it is presented now (running animations applied), back to front, with its
// background, contents image (the contentsRect part, placed by its gravity), own drawing, sublayers, border,
// mask, opacity and blend mode. Rasterized layers draw the same as others.
class Renderer {
public:
    // Draws `layer` (in its own bounds space) and its sublayers into the context.
    static void drawLayerTree(GraphicsContext& context, const Layer& layer);
    // A view's tree as an image of its bounds at `scale`, over black (the watch's unlit screen).
    static std::shared_ptr<Image> renderView(View& view, double scale, bool overBlack = true);
    // Every visible window of the application, by level, as the main screen shows them.
    static std::shared_ptr<Image> renderScreen(bool excludeSecureWindows = false);
};

}

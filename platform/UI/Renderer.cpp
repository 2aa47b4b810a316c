/*
 * Paints layer trees into bitmaps through cairo. drawPlaced moves into a layer's place in its
 * superlayer and calls drawContent, which paints the layer and calls drawPlaced again for its
 * sublayers and mask, so the two recurse down the tree. The model layer supplies the structure,
 * meaning sublayers and mask, while its presentation layer supplies the values painted. The public
 * methods start this recursion for one layer, for a view or for the application's visible windows.
 */
#include <UI/Application.h>
#include <UI/GraphicsContext.h>
#include <UI/Image.h>
#include <UI/Layer.h>
#include <UI/Renderer.h>
#include <UI/Screen.h>
#include <UI/View.h>
#include <UI/Window.h>
#include <algorithm>
#include <cairo.h>

namespace ui {

namespace {
// Where the contents image goes inside the bounds, by gravity.
Rect contentsPlacement(const Layer& layer, const Image& image)
{
    const Rect& b = layer.bounds();
    const Rect& cr = layer.contentsRect();
    double scale = layer.contentsScale() > 0 ? layer.contentsScale() : 1;
    // The image's own size in points: its pixels over the larger of its scale and the layer's contents scale.
    double imageScale = std::max(image.scale(), scale);
    // For example, 40 pixels at an image scale of 2 and a contents scale of 1 are 20 points.
    Size natural{image.pixelWidth() * cr.width() / imageScale, image.pixelHeight() * cr.height() / imageScale};
    // fx and fy say what share of the spare room goes before the image: with a width of 100 and an
    // image of 40, 0.5 puts it at 30. An image larger than the bounds makes the spare room
    // negative and hangs over the edges.
    auto at = [&](double fx, double fy) {
        return Rect{b.x() + (b.width() - natural.width) * fx, b.y() + (b.height() - natural.height) * fy,
                    natural.width, natural.height};
    };
    switch (layer.contentsGravity()) {
    case ContentsGravity::Resize: return b;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill: {
        if (natural.width <= 0 || natural.height <= 0)
            return b;
        double sx = b.width() / natural.width, sy = b.height() / natural.height;
        // With bounds of 100 x 50 and an image of 20 x 20 the factors are 5 and 2.5. ResizeAspect
        // takes 2.5 and gives 50 x 50 at x = 25; ResizeAspectFill takes 5 and gives 100 x 100 at y
        // = -25.
        double s = layer.contentsGravity() == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        Size fitted{natural.width * s, natural.height * s};
        return {b.x() + (b.width() - fitted.width) / 2, b.y() + (b.height() - fitted.height) / 2, fitted.width,
                fitted.height};
    }
    case ContentsGravity::Center: return at(0.5, 0.5);
    case ContentsGravity::Top: return at(0.5, 0);
    case ContentsGravity::Bottom: return at(0.5, 1);
    case ContentsGravity::Left: return at(0, 0.5);
    case ContentsGravity::Right: return at(1, 0.5);
    case ContentsGravity::TopLeft: return at(0, 0);
    case ContentsGravity::TopRight: return at(1, 0);
    case ContentsGravity::BottomLeft: return at(0, 1);
    case ContentsGravity::BottomRight: return at(1, 1);
    }
    return b;
}

Path boundsPath(const Layer& layer)
{
    return layer.cornerRadius() > 0 ? Path::roundedRect(layer.bounds(), layer.cornerRadius())
                                    : Path::rect(layer.bounds());
}

// Declared ahead because it and drawPlaced call each other.
void drawContent(GraphicsContext& ctx, const Layer& model, const Layer& shown);

// Draws a layer (given as its model) placed in its superlayer's coordinates.
void drawPlaced(GraphicsContext& ctx, const Layer& model)
{
    auto shown = model.presentationLayer();
    // Returning here skips the whole subtree, as sublayers are reached only through drawContent.
    if (!shown || shown->isHidden() || shown->opacity() <= 0)
        return;
    ctx.save();
    ctx.concat(shown->transformToSuperlayer());
    drawContent(ctx, model, *shown);
    ctx.restore();
}

void drawContent(GraphicsContext& ctx, const Layer& model, const Layer& shown)
{
    cairo_t* cr = ctx.cairo();
    // An Xor sublayer must combine with this layer's content alone, not with what the context
    // already holds beneath it, so its parent needs a group.
    bool xorInside = std::any_of(model.sublayers().begin(), model.sublayers().end(),
                                 [](const auto& sub) { return sub->compositingFilter() == BlendMode::Xor; });
    // In a group, opacity is applied once to the finished content. At 0.5, overlapping sublayers
    // would otherwise show through each other.
    bool grouped = shown.opacity() < 1 || shown.compositingFilter() != BlendMode::Normal || model.mask() || xorInside;
    if (grouped)
        ctx.beginGroup();
    // This save belongs inside the group and is restored before the group is popped, since cairo
    // needs the two properly nested. It also ends the bounds clip before the mask is drawn.
    ctx.save();
    if (shown.masksToBounds())
        ctx.clipToPath(boundsPath(shown));
    if (!shown.backgroundColor().isClear()) {
        ctx.setFillColor(shown.backgroundColor());
        ctx.fillPath(boundsPath(shown));
    }
    if (const auto& image = shown.contents())
        ctx.drawImage(*image, contentsPlacement(shown, *image), shown.contentsRect());
    shown.drawInContext(ctx);
    for (const auto& sub : model.sublayersInDrawingOrder())
        drawPlaced(ctx, *sub);
    if (shown.borderWidth() > 0 && !shown.borderColor().isClear()) {
        double w = shown.borderWidth();
        // A stroke is centred on its path, so the inset of half its width keeps the border inside
        // the bounds. With a width of 4 and a corner radius of 10, the path has radius 8 and the
        // outer edge 10.
        Rect inner = shown.bounds().insetBy(w / 2, w / 2);
        ctx.setStrokeColor(shown.borderColor());
        ctx.setLineWidth(w);
        ctx.strokePath(shown.cornerRadius() > 0 ? Path::roundedRect(inner, std::max(0.0, shown.cornerRadius() - w / 2))
                                                : Path::rect(inner));
    }
    ctx.restore();
    if (!grouped)
        return;
    if (const auto& mask = model.mask()) {
        // The content is kept where the mask (drawn in this layer's space) has alpha.
        cairo_pattern_t* content = cairo_pop_group(cr);
        // The content group is already popped, so the mask is drawn into a group of its own. A
        // third group takes the masked result, which leaves one open group for endGroup, just as
        // without a mask.
        ctx.beginGroup();
        drawPlaced(ctx, *mask);
        cairo_pattern_t* maskPattern = cairo_pop_group(cr);
        ctx.beginGroup();
        cairo_set_source(cr, content);
        cairo_mask(cr, maskPattern);
        // Popping a group hands over a reference, which must be released here; cairo keeps its own
        // for the current source.
        cairo_pattern_destroy(content);
        cairo_pattern_destroy(maskPattern);
    }
    ctx.endGroup(shown.opacity(), shown.compositingFilter());
}
}

void Renderer::drawLayerTree(GraphicsContext& context, const Layer& layer)
{
    auto shown = layer.presentationLayer();
    if (!shown || shown->isHidden() || shown->opacity() <= 0)
        return;
    context.save();
    // The layer's own position is ignored, unlike in drawPlaced: its bounds origin lands at the
    // image's corner. With bounds starting at y = 30, content at 30 is drawn at 0.
    context.translate(-shown->bounds().x(), -shown->bounds().y());
    drawContent(context, layer, *shown);
    context.restore();
}

std::shared_ptr<Image> Renderer::renderView(View& view, double scale, bool overBlack)
{
    auto ctx = GraphicsContext::createBitmap(view.bounds().size, scale, overBlack);
    drawLayerTree(*ctx, *view.layer());
    return ctx->makeImage();
}

std::shared_ptr<Image> Renderer::renderScreen(bool excludeSecureWindows)
{
    auto screen = Screen::mainScreen();
    auto ctx = GraphicsContext::createBitmap(screen->bounds().size, screen->scale(), true);
    const AffineTransform& transform = screen->defaultTransform();
    if (!transform.isIdentity()) {
        // The screen's transform turns the composed picture about the screen's centre.
        Rect bounds = screen->bounds();
        // The last call acts on points first: the centre moves to the origin, the transform
        // applies, and the centre moves back. Under a half turn of a 184 x 224 screen, (92, 112)
        // stays put and (0, 0) goes to (184, 224).
        ctx->translate(bounds.width() / 2, bounds.height() / 2);
        ctx->concat(transform);
        ctx->translate(-bounds.width() / 2, -bounds.height() / 2);
    }
    for (const auto& window : Application::shared()->windows()) {
        if (!window->isVisible() || (excludeSecureWindows && window->isSecure()))
            continue;
        // Pending layout is carried out first, so the picture shows the current frames.
        window->layoutIfNeeded();
        drawPlaced(*ctx, *window->layer());
    }
    return ctx->makeImage();
}

}

/*
 * Draws shapes, paths and images through cairo, either into a bitmap the context owns or through a
 * cairo_t it was given. Transforms, clips, line settings and blend mode go straight into the cairo
 * state. Fill colour, stroke colour and alpha stay in members and are turned into a cairo source
 * just before each drawing call. A bitmap's result leaves through makeImage, which copies the
 * pixels, so the image does not depend on the context.
 */
#include <UI/GraphicsContext.h>
#include <UI/Image.h>
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace ui {

namespace {
cairo_operator_t cairoOperator(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Plus: return CAIRO_OPERATOR_ADD;
    case BlendMode::Xor: return CAIRO_OPERATOR_XOR;
    }
    // Reached only by a value outside the enumerators; it is drawn as Normal.
    return CAIRO_OPERATOR_OVER;
}

// A cairo surface over the image's pixels (read only use).
cairo_surface_t* surfaceFor(const Image& image)
{
    // The surface only points at the image's pixels, so it must be destroyed before the image goes
    // away. Rows are packed without padding, hence the stride of width times 4.
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.data().data())), CAIRO_FORMAT_ARGB32,
        image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
}
}

std::unique_ptr<GraphicsContext> GraphicsContext::createBitmap(const Size& size, double scale, bool opaque)
{
    scale = scale > 0 ? scale : 1;
    // Partial pixels round up, so 100.5 becomes 101. Subtracting 1e-6 first keeps floating-point
    // noise from adding a pixel: 300.0000000001 stays 300 instead of becoming 301.
    int w = std::clamp(static_cast<int>(std::ceil(size.width * scale - 1e-6)), 0, Image::kMaxPixelDimension);
    int h = std::clamp(static_cast<int>(std::ceil(size.height * scale - 1e-6)), 0, Image::kMaxPixelDimension);
    // A zero size still gets a 1 x 1 surface, so there is always something to draw on.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
    cairo_t* cr = cairo_create(surface);
    auto ctx = std::make_unique<GraphicsContext>(cr);
    cairo_destroy(cr);   // the context keeps its own reference
    // The context takes over the creating reference here, and the destructor releases it. A null
    // m_surface is what marks a context as borrowed.
    ctx->m_surface = surface;
    // The constructor saw an unscaled cairo_t and computed 1, so the real scale has to be stored
    // here.
    ctx->m_scale = scale;
    if (opaque) {
        cairo_set_source_rgb(ctx->m_cr, 0, 0, 0);
        cairo_paint(ctx->m_cr);
    }
    cairo_scale(ctx->m_cr, scale, scale);
    return ctx;
}

GraphicsContext::GraphicsContext(cairo_t* cr) : m_cr(cairo_reference(cr))
{
    // Measures how long one user unit along x is on the device. Taking the length of the whole
    // vector makes it independent of rotation: scale 2 turned by 90 degrees gives (0, 2), still 2.
    double sx = 1, sy = 0;
    cairo_user_to_device_distance(cr, &sx, &sy);
    m_scale = std::hypot(sx, sy);
}

GraphicsContext::~GraphicsContext()
{
    cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

// Copies the surface into a new Image and leaves the surface to the caller. Returns null for a
// failed surface, an empty one or one without pixel data.
std::shared_ptr<Image> GraphicsContext::imageFromSurface(cairo_surface_t* surface, double scale)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Finishes pending drawing, so that the memory read below is up to date.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || w <= 0 || h <= 0)
        return nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    cairo_format_t format = cairo_image_surface_get_format(surface);
    for (int y = 0; y < h; ++y) {
        // Copied row by row because the stride may be larger than the row's own w * 4 bytes.
        const unsigned char* row = data + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uint32_t* out = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        if (format == CAIRO_FORMAT_ARGB32) {
            std::memcpy(out, row, static_cast<size_t>(w) * 4);
        } else if (format == CAIRO_FORMAT_RGB24) {
            // The top byte of an RGB24 pixel is undefined in cairo, so it is set to opaque before
            // it is used as alpha.
            std::memcpy(out, row, static_cast<size_t>(w) * 4);
            for (int x = 0; x < w; ++x)
                out[x] |= 0xff000000u;
        } else {
            return nullptr;
        }
    }
    return std::make_shared<Image>(w, h, scale, std::move(pixels));
}

std::shared_ptr<Image> GraphicsContext::makeImage() const
{
    if (!m_surface)
        return nullptr;
    return imageFromSurface(m_surface, m_scale);
}

// Covers cairo's state only. Colours and alpha held in the members are not part of it, so
// restore() leaves them as last set.
void GraphicsContext::save() { cairo_save(m_cr); }
void GraphicsContext::restore() { cairo_restore(m_cr); }
void GraphicsContext::translate(double dx, double dy) { cairo_translate(m_cr, dx, dy); }
void GraphicsContext::scaleBy(double sx, double sy)
{
    // A zero factor would make the matrix impossible to invert and put cairo in an error state, so
    // the call is ignored.
    if (sx != 0 && sy != 0)
        cairo_scale(m_cr, sx, sy);
}
void GraphicsContext::rotate(double radians) { cairo_rotate(m_cr, radians); }

void GraphicsContext::concat(const AffineTransform& t)
{
    if (t.a * t.d - t.b * t.c == 0)
        return;   // a degenerate transform would put the context in an error state
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(m_cr, &m);
}

// Clips intersect with the current one and can only shrink it; the earlier clip comes back with
// restore().
void GraphicsContext::clipToRect(const Rect& r)
{
    cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(m_cr);
}

void GraphicsContext::clipToPath(const Path& path)
{
    appendPath(path);
    cairo_clip(m_cr);
}

void GraphicsContext::setLineWidth(double w) { cairo_set_line_width(m_cr, std::max(0.0, w)); }

void GraphicsContext::setLineCap(LineCap cap)
{
    cairo_set_line_cap(m_cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                             : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setLineJoin(LineJoin join)
{
    cairo_set_line_join(m_cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                              : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
}

void GraphicsContext::setMiterLimit(double limit) { cairo_set_miter_limit(m_cr, limit); }
void GraphicsContext::setBlendMode(BlendMode mode) { cairo_set_operator(m_cr, cairoOperator(mode)); }

void GraphicsContext::setSource(const Color& c)
{
    // The context's alpha multiplies the colour's own: 0.5 on a half-transparent colour gives
    // 0.25.
    cairo_set_source_rgba(m_cr, c.red, c.green, c.blue, std::clamp(c.alpha * m_alpha, 0.0, 1.0));
}

void GraphicsContext::appendPath(const Path& path)
{
    // Starts a new path, so leftovers from an earlier call are not drawn along with this one.
    cairo_new_path(m_cr);
    for (const auto& e : path.elements()) {
        switch (e.kind) {
        case Path::Kind::Move: cairo_move_to(m_cr, e.p.x, e.p.y); break;
        case Path::Kind::Line: cairo_line_to(m_cr, e.p.x, e.p.y); break;
        case Path::Kind::Curve: cairo_curve_to(m_cr, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.p.x, e.p.y); break;
        case Path::Kind::Close: cairo_close_path(m_cr); break;
        }
    }
}

void GraphicsContext::fillRect(const Rect& r)
{
    setSource(m_fill);
    cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(m_cr);
}

void GraphicsContext::strokeRect(const Rect& r) { strokePath(Path::rect(r)); }

void GraphicsContext::fillPath(const Path& path, bool evenOdd)
{
    setSource(m_fill);
    appendPath(path);
    // Set on each fill, so that an even-odd fill does not carry over to the next path.
    cairo_set_fill_rule(m_cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(m_cr);
}

void GraphicsContext::strokePath(const Path& path)
{
    setSource(m_stroke);
    appendPath(path);
    cairo_stroke(m_cr);
}

void GraphicsContext::clear(const Rect& r)
{
    cairo_save(m_cr);
    // CLEAR erases whatever the source, so the fill colour and alpha play no part. The save and
    // restore around it bring back the blend mode in use.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, const Rect& source)
{
    if (image.pixelWidth() == 0 || image.pixelHeight() == 0 || rect.isEmpty() || source.isEmpty())
        return;
    cairo_surface_t* surface = surfaceFor(image);
    // Turns the unit source rectangle into pixels. For a 100 x 50 image and source {0.5, 0, 0.5,
    // 1}, sx is 50 and sw and sh are 50; drawn into 200 x 200 points, each pixel then covers 4 x
    // 4.
    double sx = source.x() * image.pixelWidth(), sy = source.y() * image.pixelHeight();
    double sw = source.width() * image.pixelWidth(), sh = source.height() * image.pixelHeight();
    cairo_save(m_cr);
    // The clip is set while coordinates are still the caller's, before translating and scaling. It
    // cuts off the parts of the image outside the source rectangle.
    cairo_rectangle(m_cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(m_cr);
    cairo_translate(m_cr, rect.x(), rect.y());
    cairo_scale(m_cr, rect.width() / sw, rect.height() / sh);
    cairo_set_source_surface(m_cr, surface, -sx, -sy);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(m_cr, std::clamp(m_alpha, 0.0, 1.0));
    // Restoring drops the source that refers to the surface, so after the destroy nothing here
    // points at the image's pixels any more.
    cairo_restore(m_cr);
    cairo_surface_destroy(surface);
}

void GraphicsContext::drawImageTinted(const Image& image, const Rect& rect, const Color& tint)
{
    if (image.pixelWidth() == 0 || image.pixelHeight() == 0 || rect.isEmpty())
        return;
    cairo_surface_t* surface = surfaceFor(image);
    cairo_save(m_cr);
    cairo_translate(m_cr, rect.x(), rect.y());
    cairo_scale(m_cr, rect.width() / image.pixelWidth(), rect.height() / image.pixelHeight());
    setSource(tint);
    // The mask uses only the image's alpha; the colour painted through it is the tint, already
    // multiplied by the context's alpha.
    cairo_mask_surface(m_cr, surface, 0, 0);
    cairo_restore(m_cr);
    cairo_surface_destroy(surface);
}

void GraphicsContext::beginGroup() { cairo_push_group(m_cr); }

void GraphicsContext::endGroup(double alpha, BlendMode mode)
{
    // Ends the redirection and returns to the cairo state from before beginGroup, so the two calls
    // must be paired. The context's alpha is not applied to the group, because the drawing inside
    // it was already multiplied by it.
    cairo_pop_group_to_source(m_cr);
    cairo_save(m_cr);
    cairo_set_operator(m_cr, cairoOperator(mode));
    cairo_paint_with_alpha(m_cr, std::clamp(alpha, 0.0, 1.0));
    cairo_restore(m_cr);
}

}

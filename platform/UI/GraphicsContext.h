// platform/UI/GraphicsContext.h
#pragma once
#include <UI/AffineTransform.h>
#include <UI/Color.h>
#include <UI/Geometry.h>
#include <UI/Layer.h>
#include <UI/Path.h>
#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Image;

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// A drawing target in points: either a bitmap of its own (createBitmap, then makeImage) or a drawing the
// renderer lends out. Colours are straight alpha; `setAlpha` multiplies everything drawn.
class GraphicsContext {
public:
    // A transparent (or black, when opaque) bitmap of size x scale pixels; the context draws in points.
    static std::unique_ptr<GraphicsContext> createBitmap(const Size& size, double scale, bool opaque = false);
    explicit GraphicsContext(cairo_t* cr);   // borrows cr
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    std::shared_ptr<Image> makeImage() const;   // bitmap contexts only; empty otherwise
    cairo_t* cairo() const { return m_cr; }
    double scale() const { return m_scale; }

    void save();
    void restore();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    void clipToRect(const Rect& r);
    void clipToPath(const Path& path);

    void setFillColor(const Color& c) { m_fill = c; }
    void setStrokeColor(const Color& c) { m_stroke = c; }
    void setLineWidth(double w);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    void setAlpha(double a) { m_alpha = a; }
    double alpha() const { return m_alpha; }
    void setBlendMode(BlendMode mode);

    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void fillPath(const Path& path, bool evenOdd = false);
    void strokePath(const Path& path);
    void fillEllipse(const Rect& r) { fillPath(Path::ellipse(r)); }
    void clear(const Rect& r);   // makes the area transparent
    // Draws the part `source` (unit coordinates of the image) of the image into `rect`.
    void drawImage(const Image& image, const Rect& rect, const Rect& source = {0, 0, 1, 1});
    // Draws the image's alpha filled with the colour (template drawing).
    void drawImageTinted(const Image& image, const Rect& rect, const Color& tint);

    // Groups: everything drawn until endGroup is composited once with the alpha and blend mode.
    void beginGroup();
    void endGroup(double alpha, BlendMode mode);

    static std::shared_ptr<Image> imageFromSurface(cairo_surface_t* surface, double scale);

private:
    void setSource(const Color& c);
    void appendPath(const Path& path);

    cairo_t* m_cr = nullptr;
    cairo_surface_t* m_surface = nullptr;   // owned by bitmap contexts
    double m_scale = 1;
    Color m_fill = Color::blackColor();
    Color m_stroke = Color::blackColor();
    double m_alpha = 1;
};

}

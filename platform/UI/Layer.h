// platform/UI/Layer.h
#pragma once
#include <Core/Object.h>
#include <UI/AnimationList.h>
#include <UI/Color.h>
#include <UI/Geometry.h>
#include <UI/Path.h>
#include <UI/Transform3D.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

class Animation;
class GraphicsContext;
class Image;
class Layer;
class View;

// Any animatable layer property, as the keyed accessors and the animation engine see it.
using LayerValue = std::variant<std::monostate, bool, double, Point, Size, Rect, Color, Transform3D, Path,
                                std::shared_ptr<const Image>, std::vector<Color>, std::vector<double>>;

// How a layer's content combines with what is drawn below it. Xor (the exclusive-or operator: where two
// opaque pieces overlap both are removed) combines with what its superlayer holds: a layer with an Xor
// sublayer is drawn as one group before it goes over what lies beneath it.
enum class BlendMode { Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight,
                       HardLight, Difference, Exclusion, Plus, Xor };

// How the contents image is fitted into the bounds.
enum class ContentsGravity { Resize, ResizeAspect, ResizeAspectFill, Center, Top, Bottom, Left, Right,
                             TopLeft, TopRight, BottomLeft, BottomRight };

// Optional observer of a layer: drawing, layout and the action (animation) for a changing key.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    virtual void drawLayerInContext(const Layer&, GraphicsContext&) {}
    virtual void layoutSublayersOfLayer(Layer&) {}
};

// Process-wide hooks the animation engine installs. `valueChanged` hears every model change (key, old value)
// and may add an implicit animation; `presentation` answers the layer as it is on screen now (with running
// animations applied) and is what the renderer draws. Without hooks a layer presents its model values.
struct LayerHooks {
    std::function<void(Layer&, const std::string& key, const LayerValue& oldValue)> valueChanged;
    std::function<std::shared_ptr<const Layer>(const Layer&)> presentation;
};

// A node of the layer tree: geometry (bounds, position, anchor point, transform), appearance (opacity,
// background, border, corners, contents image and the part of it shown, mask, blend mode) and sublayers in
// order (drawn back to front, sorted by zPosition). Property setters all pass through `change`, so each model
// change is seen by the hooks in one place.
class Layer : public core::Object {
public:
    Layer();
    Layer(const Layer& other);   // copies the layer's own values, not its place in the tree
    ~Layer() override;
    static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }
    // A copy of this layer's own values (the same class), outside any tree: for presentation copies.
    virtual std::shared_ptr<Layer> copyLayer() const { return std::make_shared<Layer>(*this); }

    // Geometry
    const Rect& bounds() const { return m_bounds; }
    virtual void setBounds(const Rect& bounds);
    const Point& position() const { return m_position; }
    virtual void setPosition(const Point& position);
    const Point& anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const Point& anchorPoint);
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z);
    const Transform3D& transform() const { return m_transform; }
    void setTransform(const Transform3D& transform);
    AffineTransform affineTransform() const { return m_transform.affine(); }
    void setAffineTransform(const AffineTransform& t) { setTransform(Transform3D::fromAffine(t)); }
    Rect frame() const;                      // bounds placed in the superlayer (bounding box when transformed)
    virtual void setFrame(const Rect& frame);   // sets bounds size and position (transform ignored)

    // Appearance
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    // Whether the layer's opacity applies to it and its sublayers composed as one group (so overlapping
    // sublayers do not show through each other), rather than to each layer on its own. The renderer always
    // composes in groups; the flag records what the layer's owner asked for.
    bool allowsGroupOpacity() const { return m_allowsGroupOpacity; }
    void setAllowsGroupOpacity(bool on) { m_allowsGroupOpacity = on; }
    const Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    const Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color);
    const std::shared_ptr<const Image>& contents() const { return m_contents; }
    void setContents(std::shared_ptr<const Image> image);
    const Rect& contentsRect() const { return m_contentsRect; }   // unit coordinates of the image
    void setContentsRect(const Rect& rect);
    ContentsGravity contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(ContentsGravity gravity);
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale);
    BlendMode compositingFilter() const { return m_compositingFilter; }
    void setCompositingFilter(BlendMode mode);
    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool rasterize);
    double rasterizationScale() const { return m_rasterizationScale; }
    void setRasterizationScale(double scale);
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // The mask's alpha (drawn in this layer's coordinates) limits what of this layer shows.
    const std::shared_ptr<Layer>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<Layer> mask);

    // Tree
    std::shared_ptr<Layer> superlayer() const;   // empty while the superlayer is still being made
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
    void removeFromSuperlayer();
    std::vector<std::shared_ptr<Layer>> sublayersInDrawingOrder() const;   // stable sort by zPosition

    // Conversion between this layer's coordinates and another's of the same tree (or the root when empty).
    AffineTransform transformToSuperlayer() const;   // own coordinates -> superlayer coordinates
    Point convertPointToLayer(Point p, const std::shared_ptr<const Layer>& layer) const;
    Point convertPointFromLayer(Point p, const std::shared_ptr<const Layer>& layer) const;

    // Delegate and the view that owns this layer (the view clears that link when it goes).
    std::shared_ptr<LayerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<LayerDelegate> delegate) { m_delegate = std::move(delegate); }
    View* owningView() const { return m_owningView; }
    void setOwningView(View* view) { m_owningView = view; }

    // Layout
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSublayers();   // default: the delegate's layoutSublayersOfLayer

    // Display: custom drawing through drawInContext (default: the delegate's drawing).
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    void clearNeedsDisplay() { m_needsDisplay = false; }
    virtual void drawInContext(GraphicsContext& context) const;
    virtual bool needsDisplayForKey(const std::string& key) const;   // a change of key asks for redisplay

    // Keyed access for animations: every animatable property by its name ("opacity", "position", "bounds",
    // "transform", "contentsRect", and the subclasses' own such as "strokeEnd"). Unknown keys: empty / false.
    virtual LayerValue valueForKey(const std::string& key) const;
    virtual bool setValueForKey(const std::string& key, const LayerValue& value);

    // The layer as shown on screen now: the presentation hook's answer, or this layer itself.
    std::shared_ptr<const Layer> presentationLayer() const;
    // The action (animation) to run when key changes; empty means the animation engine's default.
    virtual std::shared_ptr<Animation> actionForKey(const std::string& key);

    static void setHooks(LayerHooks hooks);   // installed by the animation engine and by tests
    static const LayerHooks& hooks();

    // Counts every model change in the process; renderers and screenshot helpers compare it to skip
    // work when nothing changed.
    static uint64_t changeCount();
    static void noteChange();   // something drawn changed outside a keyed property (views, text, images)

    std::string description() const override;

    // ---------------------------------------------------------------------------------------------------------
    // Animation (owned by the animation engine)
    // ---------------------------------------------------------------------------------------------------------

    // Animations run under keys: adding under a key in use replaces the running one (its delegate hears it
    // stopped without finishing); an empty key adds one that no key can find. Main thread only.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key = {});
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !m_animationList.empty(); }
    const AnimationList& animationList() const { return m_animationList; }
    AnimationList& animationList() { return m_animationList; }
    // Tells renderers and screenshots that what is shown changed though no model value did.
    static void noteAnimationChange() { noteChange(); }

private:
    AnimationList m_animationList;

protected:
    // Assign field = value under key; when it changed, report it (hooks, redisplay, change count).
    template <typename T>
    bool change(const char* key, T& field, const T& value)
    {
        if (field == value)
            return false;
        LayerValue old = field;
        field = value;
        didChangeValue(key, old);
        return true;
    }
    void didChangeValue(const std::string& key, const LayerValue& oldValue);

private:
    void detach(const std::shared_ptr<Layer>& layer);

    Rect m_bounds;
    Point m_position;
    Point m_anchorPoint{0.5, 0.5};
    double m_zPosition = 0;
    Transform3D m_transform;
    double m_opacity = 1;
    bool m_hidden = false;
    bool m_masksToBounds = false;
    bool m_allowsGroupOpacity = false;
    Color m_backgroundColor = Color::clearColor();
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::blackColor();
    std::shared_ptr<const Image> m_contents;
    Rect m_contentsRect{0, 0, 1, 1};
    ContentsGravity m_contentsGravity = ContentsGravity::Resize;
    double m_contentsScale = 1;
    BlendMode m_compositingFilter = BlendMode::Normal;
    bool m_shouldRasterize = false;
    double m_rasterizationScale = 1;
    std::string m_name;
    std::shared_ptr<Layer> m_mask;
    Layer* m_superlayer = nullptr;   // non-owning; cleared by the superlayer when it goes or lets go
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    std::weak_ptr<LayerDelegate> m_delegate;
    View* m_owningView = nullptr;
    bool m_needsLayout = false;
    bool m_needsDisplay = false;
};

}

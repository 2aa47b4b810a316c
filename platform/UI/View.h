// platform/UI/View.h
#pragma once
#include <UI/AffineTransform.h>
#include <UI/Color.h>
#include <UI/Geometry.h>
#include <UI/GestureRecognizerList.h>
#include <UI/Layer.h>
#include <UI/LayoutAnchor.h>
#include <UI/LayoutConstraintStorage.h>
#include <UI/LayoutEngineItem.h>
#include <UI/Responder.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class GraphicsContext;
class LayoutConstraint;
class LayoutEngine;
class LayoutGuide;
class ViewController;
class Window;

// How a view's content is fitted into its bounds (the values are the toolkit's numbering).
enum class ContentMode : int {
    ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Redraw = 3, Center = 4, Top = 5, Bottom = 6,
    Left = 7, Right = 8, TopLeft = 9, TopRight = 10, BottomLeft = 11, BottomRight = 12,
};

// Which of a view's margins and sizes follow its superview's size changes.
namespace Autoresizing {
constexpr uint32_t None = 0;
constexpr uint32_t FlexibleLeftMargin = 1 << 0;
constexpr uint32_t FlexibleWidth = 1 << 1;
constexpr uint32_t FlexibleRightMargin = 1 << 2;
constexpr uint32_t FlexibleTopMargin = 1 << 3;
constexpr uint32_t FlexibleHeight = 1 << 4;
constexpr uint32_t FlexibleBottomMargin = 1 << 5;
}

// The axis a layout preference is for.
enum class LayoutAxis { Horizontal = 0, Vertical = 1 };

// Marker for "no intrinsic size along this axis".
constexpr double kViewNoIntrinsicMetric = -1;

// A rectangle on screen backed by a layer: geometry, appearance, subviews in order (later ones on top), layout
// passes, window membership and hit testing. Views are held by shared_ptr; the superview link is non-owning and
// is cleared by the superview when it lets go, so a view may build its subviews in its constructor.
//
//   auto box = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 40});
//   box->setBackgroundColor(ui::Color::blackColor());
//   box->addSubview(label);          // label's superview is box, its layer joins box's layer
//   box->setNeedsLayout();           // layoutSubviews runs at the next layoutIfNeeded
class View : public Responder {
public:
    // `layer` replaces the plain backing layer (a view whose layer class is a shape layer passes one).
    explicit View(const Rect& frame = {}, std::shared_ptr<Layer> layer = {});
    ~View() override;
    static std::shared_ptr<View> create(const Rect& frame = {}) { return std::make_shared<View>(frame); }

    const std::shared_ptr<Layer>& layer() const { return m_layer; }
    template <typename L>
    std::shared_ptr<L> layerAs() const { return std::dynamic_pointer_cast<L>(m_layer); }

    // Geometry. frame is in the superview's coordinates; bounds is the view's own coordinate space.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return m_layer->bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return m_layer->position(); }
    void setCenter(const Point& center);
    AffineTransform transform() const { return m_layer->affineTransform(); }
    void setTransform(const AffineTransform& transform);

    // Appearance
    double alpha() const { return m_layer->opacity(); }
    void setAlpha(double alpha) { m_layer->setOpacity(alpha); }
    bool isHidden() const { return m_layer->isHidden(); }
    virtual void setHidden(bool hidden);
    std::optional<Color> backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(std::optional<Color> color);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer->setMasksToBounds(clips); }
    ContentMode contentMode() const { return m_contentMode; }
    virtual void setContentMode(ContentMode mode);
    // The tint used by template images and controls: this view's own, else the superview's, else blue.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    // Called when tintColor() changed: its own or an ancestor's was set, or the view moved under another
    // superview. Reaches every view of the subtree whose tint follows. Views that keep something made with the
    // tint (a title colour, tinted contents) update it here.
    virtual void tintColorDidChange() {}
    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }

    // Tree
    std::shared_ptr<View> superview() const;   // empty while the superview is still being made
    View* superviewPointer() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;   // true for the view itself
    std::shared_ptr<View> viewWithTag(int64_t tag);   // this view or the first descendant, depth first
    Window* windowPointer() const;                    // the window at the root of the tree, if any
    std::shared_ptr<Window> window() const;
    View* rootView();                                 // the topmost superview (this when it has none)

    // Autoresizing: applied to subviews when this view's bounds size changes.
    uint32_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(uint32_t mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }

    // Layout passes
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Runs the constraint pass of the tree when it has constraints, then layoutSubviews of every view of this
    // subtree that needs it, parents before children.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(const Size& size) const;   // default: the current bounds size
    void sizeToFit();
    virtual Size intrinsicContentSize() const { return {kViewNoIntrinsicMetric, kViewNoIntrinsicMetric}; }
    void invalidateIntrinsicContentSize();
    // Baselines for baseline anchors: distances from the top to the first baseline, and from the bottom to
    // the last (0 for a view without text).
    virtual double firstBaselineOffsetFromTop() const { return 0; }
    virtual double lastBaselineOffsetFromBottom() const { return 0; }

    // Constraint pass protocol (the constraint engine calls updateConstraints where it is needed).
    virtual void updateConstraints() { m_needsUpdateConstraints = false; }
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return m_needsUpdateConstraints; }
    void updateConstraintsIfNeeded();   // updateConstraints of this subtree where needed, children first
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on) { m_translatesAutoresizingMask = on; }

    // Window and superview membership
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) { (void)subview; }
    virtual void willRemoveSubview(View* subview) { (void)subview; }

    // Hit testing: point in this view's coordinates. Left and top edges are inside, right and bottom are not.
    virtual bool pointInside(const Point& point) const;
    // The deepest visible, interactive descendant (front-most first) that contains the point, or this view.
    virtual View* hitTest(const Point& point);

    // Coordinate conversion; an empty / null other view means the window (the root of the tree).
    Point convertPointToView(const Point& point, const View* view) const;
    Point convertPointFromView(const Point& point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // Custom drawing: drawRect runs when the layer is displayed; the context is in the view's bounds space.
    virtual void drawRect(GraphicsContext& context, const Rect& rect) { (void)context, (void)rect; }
    virtual bool drawsContent() const { return false; }   // true for views that override drawRect
    void setNeedsDisplay() { m_layer->setNeedsDisplay(); }

    // Responder chain: the owning view controller when this is its root view, else the superview.
    Responder* nextResponder() const override;
    ViewController* viewController() const { return m_viewController; }
    void setViewController(ViewController* controller) { m_viewController = controller; }

    std::string description() const override;

    // ---------------------------------------------------------------------------------------------------------
    // Layout constraints (owned by the constraint engine)
    // ---------------------------------------------------------------------------------------------------------

    // Anchors of this view for making constraints (leading/trailing are left/right: layouts run left to right).
    // They name the view through its shared_ptr, so make constraints once the view is held by one (not in its
    // constructor): an anchor of a view under construction makes an invalid constraint, which logs an error.
    LayoutAnchor leadingAnchor() const { return layoutAnchor(LayoutAttribute::Leading); }
    LayoutAnchor trailingAnchor() const { return layoutAnchor(LayoutAttribute::Trailing); }
    LayoutAnchor leftAnchor() const { return layoutAnchor(LayoutAttribute::Left); }
    LayoutAnchor rightAnchor() const { return layoutAnchor(LayoutAttribute::Right); }
    LayoutAnchor topAnchor() const { return layoutAnchor(LayoutAttribute::Top); }
    LayoutAnchor bottomAnchor() const { return layoutAnchor(LayoutAttribute::Bottom); }
    LayoutAnchor widthAnchor() const { return layoutAnchor(LayoutAttribute::Width); }
    LayoutAnchor heightAnchor() const { return layoutAnchor(LayoutAttribute::Height); }
    LayoutAnchor centerXAnchor() const { return layoutAnchor(LayoutAttribute::CenterX); }
    LayoutAnchor centerYAnchor() const { return layoutAnchor(LayoutAttribute::CenterY); }
    LayoutAnchor firstBaselineAnchor() const { return layoutAnchor(LayoutAttribute::FirstBaseline); }
    LayoutAnchor lastBaselineAnchor() const { return layoutAnchor(LayoutAttribute::LastBaseline); }
    LayoutAnchor layoutAnchor(LayoutAttribute attribute) const;

    // Constraints installed on this view (activation installs a constraint on its items' nearest common
    // ancestor). Installing one that is installed elsewhere moves it here.
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const;
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    // How strongly the view resists growing beyond (hugging, default 250) and shrinking below (compression
    // resistance, default 750) its intrinsic content size, per axis.
    float contentHuggingPriorityForAxis(LayoutAxis axis) const { return m_contentHugging[static_cast<int>(axis)]; }
    void setContentHuggingPriority(float priority, LayoutAxis axis);
    float contentCompressionResistancePriorityForAxis(LayoutAxis axis) const
    {
        return m_contentCompression[static_cast<int>(axis)];
    }
    void setContentCompressionResistancePriority(float priority, LayoutAxis axis);

    const std::vector<std::shared_ptr<LayoutGuide>>& layoutGuides() const;
    void addLayoutGuide(const std::shared_ptr<LayoutGuide>& guide);
    void removeLayoutGuide(const std::shared_ptr<LayoutGuide>& guide);

    // A scrolling view answers true: constraints between it and its descendants then place its content (the
    // edges and centres of the content box; width and height stay the frame's), and the solved content size is
    // handed to setLayoutContentSize.
    virtual bool layoutUsesContentBox() const { return false; }
    virtual void setLayoutContentSize(const Size& size) { (void)size; }

    // The constraint engine's unknowns for this view, and the engine of the tree this view is the root of.
    LayoutEngineItem& layoutEngineItem() { return *m_layoutEngineItem; }
    std::shared_ptr<LayoutEngine>& layoutEngine() { return m_layoutEngine; }

private:
    LayoutConstraintStorage m_layoutConstraints{this};
    std::unique_ptr<LayoutEngineItem> m_layoutEngineItem = std::make_unique<LayoutEngineItem>();
    std::shared_ptr<LayoutEngine> m_layoutEngine;
    float m_contentHugging[2] = {250, 250};
    float m_contentCompression[2] = {750, 750};

public:

    // ---------------------------------------------------------------------------------------------------------
    // Touches and gestures (owned by the touch delivery)
    // ---------------------------------------------------------------------------------------------------------

    // Recognizers watch the touches that go down on this view or its subviews (see GestureRecognizer).
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const;
    // The view's own say before one of the recognizers watching its touches begins.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { (void)recognizer; return true; }

private:
    GestureRecognizerList m_gestureRecognizers{this};

public:
    // ---------------------------------------------------------------------------------------------------------
    // Animation (owned by the animation engine)
    // ---------------------------------------------------------------------------------------------------------

    // View animations: changes of views' animatable properties (frame, bounds, center, transform, alpha,
    // background colour) made inside `animations` animate over `duration` after `delay`, with the curve and
    // repeat options (ViewAnimationOption); `completion(finished)` runs once they have all stopped (finished is
    // false when one was removed or replaced first; at once with true when nothing animated).
    static void animate(double duration, double delay, uint32_t options, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    // The spring form: a damped spring (damping ratio 1 comes to rest without overshoot) that settles within
    // `duration`, starting with `initialVelocity` (whole changes per second).
    static void animate(double duration, double delay, double dampingRatio, double initialVelocity, uint32_t options,
                        const std::function<void()>& animations, std::function<void(bool finished)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& block);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);
    // Whether a change of the layer property `key` animates inside a view animation block.
    virtual bool shouldAnimatePropertyWithKey(const std::string& key) const;
    // Removes the animations of this view's layer (and, when asked, of its subviews' layers).
    virtual void _removeAllAnimations(bool includeSubviews);

    // Hook the constraint engine installs: `constraintPass` runs the constraint pass of a whole tree
    // (updateConstraints where needed, then solving and setting frames); layoutIfNeeded calls it first.
    struct Hooks {
        std::function<void(View& root)> constraintPass;
    };
    static void setHooks(Hooks hooks);
    static const Hooks& hooks();

protected:
    // Called when the bounds size changed: autoresizes the subviews and asks for layout.
    virtual void boundsSizeDidChange(const Size& oldSize);

private:
    void attach(const std::shared_ptr<View>& view, size_t index);
    void detachFromSuperview();
    void moveToWindow(Window* oldWindow, Window* newWindow);
    void layoutSubtreeIfNeeded();
    void autoresizeSubview(View& subview, const Size& oldSize, const Size& newSize);
    void willMoveToWindowRecursive(Window* newWindow);
    void tintColorDidChangeRecursive();
    void didMoveToWindowRecursive();

    std::shared_ptr<Layer> m_layer;
    View* m_superview = nullptr;   // non-owning; cleared by the superview
    std::vector<std::shared_ptr<View>> m_subviews;
    ViewController* m_viewController = nullptr;   // non-owning; cleared by the controller
    std::optional<Color> m_backgroundColor;
    std::optional<Color> m_tintColor;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    int64_t m_tag = 0;
    uint32_t m_autoresizingMask = Autoresizing::None;
    bool m_autoresizesSubviews = true;
    bool m_opaque = true;
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    bool m_needsLayout = true;
    bool m_needsUpdateConstraints = true;
    bool m_translatesAutoresizingMask = true;
};

}

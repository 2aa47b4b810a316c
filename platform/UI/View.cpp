/*
 * Keeps a tree of views in step with a parallel tree of layers: geometry and visibility live in
 * the layer, while the view adds layout, tint, hit testing and the responder chain. Tree changes
 * go through attach and detachFromSuperview, which update both trees while their callers send the
 * move callbacks around them. Changes of size, subviews or constraints only mark views for layout;
 * layoutIfNeeded later solves the whole tree's constraints and then lays out from its view
 * downwards. Parents own their subviews, and a child points back with a raw pointer that has to be
 * cleared when the two part.
 */
#include <UI/GestureRecognizer.h>
#include <UI/LayoutConstraint.h>
#include <UI/LayoutEngine.h>
#include <UI/LayoutGuide.h>
#include <UI/ScreenState.h>
#include <UI/View.h>
#include <UI/ViewAnimation.h>
#include <UI/ViewController.h>
#include <UI/Window.h>
#include <algorithm>
#include <cstdio>

namespace ui {

namespace {
// A local static is built on first use, so hooks can be installed during static initialization, as
// the end of the file does.
View::Hooks& hookStorage()
{
    static View::Hooks hooks;
    return hooks;
}
}

void View::setHooks(Hooks hooks) { hookStorage() = std::move(hooks); }
const View::Hooks& View::hooks() { return hookStorage(); }

View::View(const Rect& frame, std::shared_ptr<Layer> layer) : m_layer(layer ? std::move(layer) : Layer::create())
{
    // The owner is set before the frame, and the frame is stored through the layer, so the layer
    // has to be in place first.
    m_layer->setOwningView(this);
    setFrame(frame);
}

View::~View()
{
    // Subviews may outlive this view through other shared pointers, so their raw back pointers are
    // cleared here.
    for (auto& sub : m_subviews)
        sub->m_superview = nullptr;
    // The layer may also be held elsewhere and have a new owner by now; only this view's own claim
    // is withdrawn.
    if (m_layer->owningView() == this)
        m_layer->setOwningView(nullptr);
}

Rect View::frame() const { return m_layer->frame(); }

void View::setFrame(const Rect& frame)
{
    // The old size is read first, because autoresizing needs it after the layer has changed. With
    // an anchor of (0.5, 0.5), a frame at (10, 20) of size 100 x 40 puts the position at (60, 40).
    Size old = bounds().size;
    // Position the centre; with a transform the frame is the transformed bounds' box.
    m_layer->setPosition({frame.x() + m_layer->anchorPoint().x * frame.width(),
                          frame.y() + m_layer->anchorPoint().y * frame.height()});
    // Under a transform the bounds keep their size and only the position moves.
    if (transform().isIdentity())
        m_layer->setBounds({bounds().origin, frame.size});
    if (old != bounds().size)
        boundsSizeDidChange(old);
}

void View::setBounds(const Rect& b)
{
    Size old = bounds().size;
    m_layer->setBounds(b);
    // A change of origin alone, as in scrolling, neither resizes subviews nor asks for layout.
    if (old != b.size)
        boundsSizeDidChange(old);
}

void View::setCenter(const Point& center) { m_layer->setPosition(center); }
void View::setTransform(const AffineTransform& t) { m_layer->setAffineTransform(t); }
void View::setHidden(bool hidden) { m_layer->setHidden(hidden); }

void View::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColor = color;
    m_layer->setBackgroundColor(color.value_or(Color::clearColor()));
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    // Indexed by the numeric value of ContentMode, so the entries must stay in the order of that
    // enum. A value past the end leaves the layer's gravity as it was.
    static const ContentsGravity gravity[] = {
        ContentsGravity::Resize,    ContentsGravity::ResizeAspect, ContentsGravity::ResizeAspectFill,
        ContentsGravity::Resize,    ContentsGravity::Center,       ContentsGravity::Top,
        ContentsGravity::Bottom,    ContentsGravity::Left,         ContentsGravity::Right,
        ContentsGravity::TopLeft,   ContentsGravity::TopRight,     ContentsGravity::BottomLeft,
        ContentsGravity::BottomRight,
    };
    auto index = static_cast<size_t>(mode);
    if (index < std::size(gravity))
        m_layer->setContentsGravity(gravity[index]);
}

Color View::tintColor() const
{
    // The nearest view with a tint of its own decides, starting with this one; a tree without any
    // falls back to system blue.
    for (const View* v = this; v; v = v->m_superview)
        if (v->m_tintColor)
            return *v->m_tintColor;
    return Color::systemBlueColor();
}

void View::setTintColor(std::optional<Color> color)
{
    // The effective colours are compared, not the stored ones: setting a view to the tint it
    // already inherits sends no change callback.
    Color before = tintColor();
    m_tintColor = color;
    setNeedsDisplay();
    if (tintColor() != before)
        tintColorDidChangeRecursive();
}

void View::tintColorDidChangeRecursive()
{
    tintColorDidChange();
    setNeedsDisplay();
    // Walks a copy, since a callback may add or remove subviews. A subview with its own tint is
    // skipped with its whole subtree, because the change does not reach it.
    for (auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        if (!sub->m_tintColor)
            sub->tintColorDidChangeRecursive();
}

void View::boundsSizeDidChange(const Size& oldSize)
{
    if (m_autoresizesSubviews)
        for (auto& sub : m_subviews)
            autoresizeSubview(*sub, oldSize, bounds().size);
    setNeedsLayout();
}

void View::autoresizeSubview(View& sub, const Size& oldSize, const Size& newSize)
{
    uint32_t mask = sub.m_autoresizingMask;
    if (mask == Autoresizing::None)
        return;
    // Share each axis' size change among its flexible parts in proportion to their old lengths.
    auto resize = [](double pos, double len, double oldTotal, double newTotal, bool flexLead, bool flexLen,
                     bool flexTrail) {
        double delta = newTotal - oldTotal;
        double trail = oldTotal - pos - len;
        // Example: position 20 and length 60 in a total of 100 that grows to 150, with lead and
        // length flexible. The flexible sum is 80, so the lead gains 12.5 and the length 37.5,
        // giving 32.5 and 97.5; the trailing 20 stays.
        double flexSum = (flexLead ? pos : 0) + (flexLen ? len : 0) + (flexTrail ? trail : 0);
        int flexCount = int(flexLead) + int(flexLen) + int(flexTrail);
        if (flexCount == 0)
            return std::pair{pos, len};
        auto share = [&](bool flex, double part) {
            if (!flex)
                return 0.0;
            // When the flexible parts add up to nothing there are no proportions to follow, so
            // each gets an equal share.
            return flexSum > 0 ? delta * part / flexSum : delta / flexCount;
        };
        return std::pair{pos + share(flexLead, pos), len + share(flexLen, len)};
    };
    Rect f = sub.frame();
    auto [x, w] = resize(f.x(), f.width(), oldSize.width, newSize.width, mask & Autoresizing::FlexibleLeftMargin,
                         mask & Autoresizing::FlexibleWidth, mask & Autoresizing::FlexibleRightMargin);
    auto [y, h] = resize(f.y(), f.height(), oldSize.height, newSize.height, mask & Autoresizing::FlexibleTopMargin,
                         mask & Autoresizing::FlexibleHeight, mask & Autoresizing::FlexibleBottomMargin);
    sub.setFrame({x, y, w, h});
}

std::shared_ptr<View> View::superview() const
{
    if (!m_superview)
        return {};
    // The raw parent pointer is turned into an owning one through its weak reference, so the
    // result is empty when no shared pointer owns the parent any more.
    return std::static_pointer_cast<View>(m_superview->weak_from_this().lock());
}

Window* View::windowPointer() const
{
    const View* v = this;
    while (v->m_superview)
        v = v->m_superview;
    // Only a tree whose root is a Window counts as being in a window; a detached subtree gives
    // null.
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

std::shared_ptr<Window> View::window() const
{
    Window* w = windowPointer();
    if (!w)
        return {};
    return std::static_pointer_cast<Window>(w->weak_from_this().lock());
}

View* View::rootView()
{
    View* v = this;
    while (v->m_superview)
        v = v->m_superview;
    return v;
}

void View::willMoveToWindowRecursive(Window* newWindow)
{
    willMoveToWindow(newWindow);
    // The copy keeps the loop valid, and the subviews alive, if a callback changes the list.
    for (auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        sub->willMoveToWindowRecursive(newWindow);
}

void View::didMoveToWindowRecursive()
{
    didMoveToWindow();
    for (auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        sub->didMoveToWindowRecursive();
}

void View::attach(const std::shared_ptr<View>& view, size_t index)
{
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;   // a view cannot hold itself or one of its ancestors
    // The argument may be a reference into the very subview list that is changed below, so a copy
    // of the pointer keeps the view alive and the name valid.
    auto keep = view;
    Window* oldWindow = keep->windowPointer();
    Window* newWindow = windowPointer();
    if (keep->m_superview == this) {
        // Reordering among siblings: no membership change.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), keep);
        size_t from = static_cast<size_t>(it - m_subviews.begin());
        m_subviews.erase(it);
        // The index counts positions before the removal, so it shifts down when the view came from
        // further back. Moving A in [A, B, C] to index 2 becomes index 1 and gives [B, A, C].
        if (index > from)
            --index;
        index = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), keep);
        m_layer->insertSublayer(keep->m_layer, index);
        return;
    }
    // The inherited tint depends on the parent, so it is read before the move and compared
    // afterwards.
    Color tintBefore = keep->tintColor();
    if (oldWindow != newWindow)
        keep->willMoveToWindowRecursive(newWindow);
    // The "will" callbacks run while the view is still in its old place, and the "did" callbacks
    // once both trees have been updated.
    keep->willMoveToSuperview(this);
    keep->detachFromSuperview();
    // Limited only now, because the callbacks above may have changed the number of subviews.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->m_superview = this;
    // The sublayer order follows the subview order; layers that are not views' stay where they are.
    size_t layerIndex = m_layer->sublayers().size();
    // The layer goes directly below that of the next subview, or on top when there is none. With
    // sublayers [decoration, A, B], a view placed between A and B finds B at 2 and gives
    // [decoration, A, new, B].
    if (index + 1 < m_subviews.size()) {
        const auto& sublayers = m_layer->sublayers();
        auto it = std::find(sublayers.begin(), sublayers.end(), m_subviews[index + 1]->m_layer);
        layerIndex = static_cast<size_t>(it - sublayers.begin());
    }
    m_layer->insertSublayer(keep->m_layer, layerIndex);
    if (keep->tintColor() != tintBefore)
        keep->tintColorDidChangeRecursive();
    if (oldWindow != newWindow)
        keep->didMoveToWindowRecursive();
    keep->didMoveToSuperview();
    didAddSubview(keep.get());
    setNeedsLayout();
    keep->setNeedsLayout();
}

void View::detachFromSuperview()
{
    View* parent = m_superview;
    if (!parent)
        return;
    // The old parent is told while the view is still among its subviews.
    parent->willRemoveSubview(this);
    auto& siblings = parent->m_subviews;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
    // Holds the view until the end of this method, since the erase may drop the last other
    // reference to it. A caller that goes on using the view needs a reference of its own.
    std::shared_ptr<View> keep;
    if (it != siblings.end()) {
        keep = *it;
        siblings.erase(it);
    }
    m_layer->removeFromSuperlayer();
    m_superview = nullptr;
    parent->setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, m_subviews.size() + (view && view->m_superview == this ? 1 : 0)); }
void View::insertSubview(const std::shared_ptr<View>& view, size_t index) { attach(view, index); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // An unknown sibling puts the view in front of all the others.
    attach(view, it == m_subviews.end() ? m_subviews.size() : static_cast<size_t>(it - m_subviews.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // An unknown sibling puts the view behind all the others.
    attach(view, it == m_subviews.end() ? 0 : static_cast<size_t>(it - m_subviews.begin()));
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view)
{
    // Only reorders a direct subview; any other view is left where it is, not added.
    if (view && view->m_superview == this)
        attach(view, m_subviews.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view)
{
    if (view && view->m_superview == this)
        attach(view, 0);
}

void View::removeFromSuperview()
{
    View* parent = m_superview;
    if (!parent)
        return;
    // The parent may be the only owner, so this reference keeps the view alive for the callbacks
    // after the removal. It requires the view to be owned by a shared pointer.
    auto keep = std::static_pointer_cast<View>(shared_from_this());
    // Window and tint are both found by walking up the parents, so they must be read before the
    // link is cut.
    Window* oldWindow = windowPointer();
    Color tintBefore = tintColor();
    if (oldWindow)
        willMoveToWindowRecursive(nullptr);
    willMoveToSuperview(nullptr);
    detachFromSuperview();
    if (tintColor() != tintBefore)
        tintColorDidChangeRecursive();
    if (oldWindow)
        didMoveToWindowRecursive();
    didMoveToSuperview();
}

bool View::isDescendantOfView(const View* view) const
{
    // A view counts as its own descendant, which attach relies on to refuse cycles.
    for (const View* v = this; v; v = v->m_superview)
        if (v == view)
            return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(int64_t tag)
{
    // Searches depth first, this view before its subviews, so with duplicate tags the first one in
    // that order wins.
    if (m_tag == tag)
        return std::static_pointer_cast<View>(shared_from_this());
    for (auto& sub : m_subviews)
        if (auto found = sub->viewWithTag(tag))
            return found;
    return {};
}

void View::setNeedsLayout()
{
    m_needsLayout = true;
    Layer::noteChange();
}

void View::layoutIfNeeded()
{
    static int depth = 0;   // layout passes nest (a view may lay out another from layoutSubviews)
    ++depth;
    View* root = rootView();
    // Constraints can tie views from different branches together, so solving starts at the root
    // even when only a subtree is laid out.
    if (auto& pass = hookStorage().constraintPass) {
        // Constraint engine call site: the whole tree's constraints are solved before frames are used.
        pass(*root);
    }
    layoutSubtreeIfNeeded();
    --depth;
    // A finished outermost pass over a window is a settled state (the pictures come when the main run loop
    // goes idle, see Screenshots).
    if (depth == 0 && dynamic_cast<Window*>(root))
        ScreenState::settle();
}

void View::layoutSubtreeIfNeeded()
{
    if (m_needsLayout) {
        // Cleared before the callbacks, so a setNeedsLayout made during layout is kept for the
        // next pass instead of being lost.
        m_needsLayout = false;
        if (m_viewController)
            m_viewController->viewWillLayoutSubviews();
        layoutSubviews();
        if (m_viewController)
            m_viewController->viewDidLayoutSubviews();
    }
    m_layer->layoutIfNeeded();
    // Subviews come after their parent, so those it has just resized or marked are laid out in
    // this same pass.
    for (auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        sub->layoutSubtreeIfNeeded();
}

// The default answer is the current size, so sizeToFit changes nothing unless a subclass overrides
// this.
Size View::sizeThatFits(const Size&) const { return bounds().size; }

void View::sizeToFit()
{
    Rect f = frame();
    Size s = sizeThatFits(f.size);
    setFrame({f.origin, s});
}

void View::invalidateIntrinsicContentSize()
{
    // The parent is marked as well, because it may place its other subviews by this view's size.
    if (m_superview)
        m_superview->setNeedsLayout();
    setNeedsLayout();
}

void View::setNeedsUpdateConstraints()
{
    m_needsUpdateConstraints = true;
    Layer::noteChange();
}

void View::updateConstraintsIfNeeded()
{
    // Works from the bottom up: subviews have updated their constraints before their parent does.
    for (auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
        sub->updateConstraintsIfNeeded();
    if (m_needsUpdateConstraints) {
        // A controller's root view has its constraint pass run by the controller.
        if (m_viewController)
            m_viewController->updateViewConstraints();
        else
            updateConstraints();
        m_needsUpdateConstraints = false;
    }
}

bool View::pointInside(const Point& point) const { return bounds().contains(point); }

View* View::hitTest(const Point& point)
{
    // A hidden, disabled or nearly transparent view takes its whole subtree out of hit testing,
    // not just itself.
    if (isHidden() || !m_userInteractionEnabled || alpha() < 0.01)
        return nullptr;
    // Subviews are not asked once the point is outside this view, so a part of them that sticks
    // out receives no touches.
    if (!pointInside(point))
        return nullptr;
    // Later subviews lie in front, so the search runs backwards and the frontmost hit wins.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        View& sub = **it;
        Point local = sub.convertPointFromView(point, this);
        if (View* hit = sub.hitTest(local))
            return hit;
    }
    return this;
}

namespace {
// This view's coordinates -> the root view's coordinates.
AffineTransform toRoot(const View* view)
{
    AffineTransform t;
    for (const View* v = view; v; v = v->superviewPointer()) {
        // The root's own position and transform are left out, so results are in its bounds space
        // and not in that of anything around it.
        if (!v->superviewPointer())
            break;   // the root view's own bounds space is the reference
        // Steps are joined from the inside out: this view's transform applies first, then its
        // parent's.
        t = t.concat(v->layer()->transformToSuperlayer());
    }
    return t;
}
}

Point View::convertPointToView(const Point& point, const View* view) const
{
    // Conversion goes through the root's coordinates, so both views need the same root; a null
    // view stands for the root itself.
    Point inRoot = toRoot(this).apply(point);
    return view ? toRoot(view).inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFromView(const Point& point, const View* view) const
{
    Point inRoot = view ? toRoot(view).apply(point) : point;
    return toRoot(this).inverted().apply(inRoot);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    AffineTransform t = toRoot(this);
    // Both directions are joined into one transform before it touches the rectangle, so the
    // rotation of a shared ancestor cancels out instead of affecting the result.
    if (view)
        t = t.concat(toRoot(view).inverted());
    return t.applyToRect(rect);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    AffineTransform t = view ? toRoot(view) : AffineTransform{};
    t = t.concat(toRoot(this).inverted());
    return t.applyToRect(rect);
}

Responder* View::nextResponder() const
{
    // A view controller comes between its view and the superview, so events the view passes on
    // reach the controller first.
    if (m_viewController)
        return m_viewController;
    return m_superview;
}

std::string View::description() const
{
    char buf[200];
    // snprintf cuts the text to fit the buffer, so a very long frame description is shortened
    // rather than overrunning it.
    std::snprintf(buf, sizeof buf, "<View %p; frame = %s>", static_cast<const void*>(this),
                  frame().description().c_str());
    return buf;
}

// ---------------------------------------------------------------------------------------------------------------
// Touches and gestures (owned by the touch delivery)
// ---------------------------------------------------------------------------------------------------------------

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    m_gestureRecognizers.add(recognizer);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    m_gestureRecognizers.remove(recognizer);
}

const std::vector<std::shared_ptr<GestureRecognizer>>& View::gestureRecognizers() const
{
    return m_gestureRecognizers.recognizers();
}

// ---------------------------------------------------------------------------------------------------------------
// Animation (owned by the animation engine)
// ---------------------------------------------------------------------------------------------------------------

void View::animate(double duration, double delay, uint32_t options, const std::function<void()>& animations,
                   std::function<void(bool)> completion)
{
    // Without a spring the animation follows the timing given by the options; the overload with a
    // damping ratio passes one instead.
    ViewAnimation::run(duration, delay, options, std::nullopt, animations, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    ViewAnimation::run(duration, 0, 0, std::nullopt, animations, std::move(completion));
}

void View::animate(double duration, double delay, double dampingRatio, double initialVelocity, uint32_t options,
                   const std::function<void()>& animations, std::function<void(bool)> completion)
{
    ViewAnimation::run(duration, delay, options, ViewAnimation::Spring{dampingRatio, initialVelocity}, animations,
                       std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& block) { ViewAnimation::performWithoutAnimation(block); }
bool View::areAnimationsEnabled() { return ViewAnimation::areAnimationsEnabled(); }
void View::setAnimationsEnabled(bool enabled) { ViewAnimation::setAnimationsEnabled(enabled); }

bool View::shouldAnimatePropertyWithKey(const std::string& key) const
{
    // Keys are compared as whole strings, so another path such as "bounds.origin" gives false.
    // There is no "frame" key, because setFrame works through position and bounds.
    return key == "position" || key == "bounds" || key == "bounds.size" || key == "opacity" ||
           key == "backgroundColor" || key == "transform" || key == "position.x" || key == "position.y" ||
           key == "cornerRadius" || key == "borderColor" || key == "borderWidth";
}

void View::_removeAllAnimations(bool includeSubviews)
{
    m_layer->removeAllAnimations();
    // The copy guards the walk over the subviews, and true is passed on so that it reaches every
    // level.
    if (includeSubviews)
        for (auto& sub : std::vector<std::shared_ptr<View>>(m_subviews))
            sub->_removeAllAnimations(true);
}

// ---------------------------------------------------------------------------------------------------------------
// Layout constraints (owned by the constraint engine)
// ---------------------------------------------------------------------------------------------------------------

LayoutAnchor View::layoutAnchor(LayoutAttribute attribute) const { return LayoutAnchor(LayoutAnchorItem::of(*this), attribute); }

const std::vector<std::shared_ptr<LayoutConstraint>>& View::constraints() const { return m_layoutConstraints.constraints(); }

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    m_layoutConstraints.add(constraint);
    // Adding only stores the constraint and marks the view; the solving happens in the next
    // layoutIfNeeded.
    setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& c : constraints)
        addConstraint(c);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    m_layoutConstraints.remove(constraint);
    setNeedsLayout();
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& c : constraints)
        removeConstraint(c);
}

void View::setContentHuggingPriority(float priority, LayoutAxis axis)
{
    // Priorities are forced into the range from 1 to required, so 0 is stored as 1. The axis value
    // is the array index, one entry for each direction.
    m_contentHugging[static_cast<int>(axis)] = std::clamp(priority, 1.0f, LayoutConstraint::kPriorityRequired);
    setNeedsLayout();
}

void View::setContentCompressionResistancePriority(float priority, LayoutAxis axis)
{
    m_contentCompression[static_cast<int>(axis)] = std::clamp(priority, 1.0f, LayoutConstraint::kPriorityRequired);
    setNeedsLayout();
}

const std::vector<std::shared_ptr<LayoutGuide>>& View::layoutGuides() const { return m_layoutConstraints.guides(); }

void View::addLayoutGuide(const std::shared_ptr<LayoutGuide>& guide)
{
    m_layoutConstraints.addGuide(guide);
    setNeedsLayout();
}

void View::removeLayoutGuide(const std::shared_ptr<LayoutGuide>& guide)
{
    m_layoutConstraints.removeGuide(guide);
    setNeedsLayout();
}

namespace {
// Every layoutIfNeeded runs the constraint pass of its tree; trees without constraints cost one walk.
[[maybe_unused]] const bool kConstraintPassInstalled = [] {
    // Starts from the hooks already set and replaces only the constraint pass, so others installed
    // earlier are kept. It runs during static initialization for its side effect, which is why the
    // constant itself is never read.
    View::Hooks hooks = View::hooks();
    hooks.constraintPass = [](View& root) { LayoutEngine::constraintPass(root); };
    View::setHooks(std::move(hooks));
    return true;
}();
}

}

/*
 * Keeps the model values and tree links of layers and signals when they change. Keyed setters
 * compare, store, then pass through didChangeValue, which bumps a process-wide counter, may flag a
 * redraw and calls the hook that can start implicit animations. A superlayer owns its sublayers by
 * shared pointer while they point back with a raw one, so tree edits must update both sides
 * together. Layout runs downwards from the layer it is asked on; coordinate conversion climbs to
 * the root. Animation calls are forwarded to the shared engine, whose hooks are installed by a
 * static initializer at the bottom.
 */
#include <UI/GraphicsContext.h>
#include <UI/Image.h>
#include <UI/AnimationEngine.h>
#include <UI/AnimationRecord.h>
#include <UI/Layer.h>
#include <UI/View.h>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace ui {

namespace {
// The function-local static is built on first use, so hooks can be installed during static
// initialization whatever order the translation units start in.
LayerHooks& hookStorage()
{
    static LayerHooks hooks;
    return hooks;
}
std::atomic<uint64_t> g_changeCount{0};

// Matches the held type exactly, with no conversion: a bool is not taken as a double. On a
// mismatch out stays untouched.
template <typename T>
bool take(const LayerValue& value, T& out)
{
    if (auto* v = std::get_if<T>(&value)) {
        out = *v;
        return true;
    }
    return false;
}
}

Layer::Layer() = default;

// The copy has no superlayer, sublayers or running animations, and its layout and display flags
// start clear. Mask and contents are shared rather than cloned, and with the same owning view and
// delegate the copy draws through them as the source does.
Layer::Layer(const Layer& o)
    : core::Object(), m_bounds(o.m_bounds), m_position(o.m_position), m_anchorPoint(o.m_anchorPoint),
      m_zPosition(o.m_zPosition), m_transform(o.m_transform), m_opacity(o.m_opacity), m_hidden(o.m_hidden),
      m_masksToBounds(o.m_masksToBounds), m_backgroundColor(o.m_backgroundColor), m_cornerRadius(o.m_cornerRadius),
      m_borderWidth(o.m_borderWidth), m_borderColor(o.m_borderColor), m_contents(o.m_contents),
      m_contentsRect(o.m_contentsRect), m_contentsGravity(o.m_contentsGravity), m_contentsScale(o.m_contentsScale),
      m_compositingFilter(o.m_compositingFilter), m_shouldRasterize(o.m_shouldRasterize),
      m_rasterizationScale(o.m_rasterizationScale), m_name(o.m_name), m_mask(o.m_mask), m_delegate(o.m_delegate),
      m_owningView(o.m_owningView)
{
}

Layer::~Layer()
{
    // Sublayers may outlive this layer through other owners, so their raw back pointers must be
    // cleared here or they would dangle.
    for (auto& sub : m_sublayers)
        sub->m_superlayer = nullptr;
}

void Layer::setHooks(LayerHooks hooks) { hookStorage() = std::move(hooks); }
const LayerHooks& Layer::hooks() { return hookStorage(); }
uint64_t Layer::changeCount() { return g_changeCount.load(); }
void Layer::noteChange() { ++g_changeCount; }

// Runs after the field already holds the new value, which is why the old one is passed in. The
// hook comes last, so it sees the counter and the redraw flag up to date.
void Layer::didChangeValue(const std::string& key, const LayerValue& oldValue)
{
    noteChange();
    if (needsDisplayForKey(key))
        m_needsDisplay = true;
    if (auto& hook = hookStorage().valueChanged)
        hook(*this, key, oldValue);
}

void Layer::setBounds(const Rect& bounds)
{
    // Copied before change overwrites m_bounds. Moving only the origin, say from (0, 0) to (0,
    // 40), is reported as a change but asks for neither layout nor redraw.
    Size old = m_bounds.size;
    if (change("bounds", m_bounds, bounds) && old != bounds.size) {
        setNeedsLayout();
        setNeedsDisplay();
    }
}
// Setting an equal value does nothing here or in the setters below: change returns before the hook
// or the counter is reached.
void Layer::setPosition(const Point& p) { change("position", m_position, p); }
void Layer::setAnchorPoint(const Point& p) { change("anchorPoint", m_anchorPoint, p); }
void Layer::setZPosition(double z) { change("zPosition", m_zPosition, z); }
void Layer::setTransform(const Transform3D& t) { change("transform", m_transform, t); }
void Layer::setOpacity(double v) { change("opacity", m_opacity, v); }
void Layer::setHidden(bool v) { change("hidden", m_hidden, v); }
void Layer::setMasksToBounds(bool v) { change("masksToBounds", m_masksToBounds, v); }
void Layer::setBackgroundColor(const Color& c) { change("backgroundColor", m_backgroundColor, c); }
void Layer::setCornerRadius(double v) { change("cornerRadius", m_cornerRadius, v); }
void Layer::setBorderWidth(double v) { change("borderWidth", m_borderWidth, v); }
void Layer::setBorderColor(const Color& c) { change("borderColor", m_borderColor, c); }
// Images are compared by pointer, so a different Image object with equal pixels still counts as a
// change.
void Layer::setContents(std::shared_ptr<const Image> image) { change("contents", m_contents, image); }
void Layer::setContentsRect(const Rect& r) { change("contentsRect", m_contentsRect, r); }
void Layer::setContentsScale(double v) { change("contentsScale", m_contentsScale, v); }
void Layer::setShouldRasterize(bool v) { change("shouldRasterize", m_shouldRasterize, v); }
void Layer::setRasterizationScale(double v) { change("rasterizationScale", m_rasterizationScale, v); }

// The enum is not an alternative of LayerValue, so it cannot go through change: the counter moves
// but the valueChanged hook is not called. The same holds for setCompositingFilter.
void Layer::setContentsGravity(ContentsGravity g)
{
    if (m_contentsGravity != g) {
        m_contentsGravity = g;
        noteChange();
    }
}

void Layer::setCompositingFilter(BlendMode mode)
{
    if (m_compositingFilter != mode) {
        m_compositingFilter = mode;
        noteChange();
    }
}

// A mask is held outside the sublayer list: it leaves any superlayer it had and gets no back
// pointer, so its superlayer() is empty. Null removes the current mask.
void Layer::setMask(std::shared_ptr<Layer> mask)
{
    if (m_mask == mask)
        return;
    if (mask)
        mask->removeFromSuperlayer();
    m_mask = std::move(mask);
    noteChange();
}

// Places the bounds relative to the anchor, transforms them, then moves them to position. With
// size 100x50, anchor (0.5, 0.5), position (200, 100) and no transform, local is (-50, -25, 100,
// 50) and the frame (150, 75, 100, 50). The bounds origin plays no part.
Rect Layer::frame() const
{
    Rect local{-m_anchorPoint.x * m_bounds.width(), -m_anchorPoint.y * m_bounds.height(), m_bounds.width(),
               m_bounds.height()};
    AffineTransform t = m_transform.affine().concat(AffineTransform::translation(m_position.x, m_position.y));
    return t.applyToRect(local);
}

// Inverse of frame() for an identity transform: (150, 75, 100, 50) with a centred anchor gives
// position (200, 100). The bounds origin is kept, and the hook can hear two changes, position
// first.
void Layer::setFrame(const Rect& frame)
{
    setPosition({frame.x() + m_anchorPoint.x * frame.width(), frame.y() + m_anchorPoint.y * frame.height()});
    setBounds({m_bounds.origin, frame.size});
}

std::shared_ptr<Layer> Layer::superlayer() const
{
    if (!m_superlayer)
        return {};
    // The raw back pointer is turned into an owning one through the object's own weak reference,
    // which is empty until a shared pointer owns the superlayer.
    return std::static_pointer_cast<Layer>(m_superlayer->weak_from_this().lock());
}

void Layer::detach(const std::shared_ptr<Layer>& layer)
{
    if (layer->m_superlayer) {
        auto& siblings = layer->m_superlayer->m_sublayers;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), layer), siblings.end());
        layer->m_superlayer = nullptr;
    }
}

// A layer has one superlayer at most, so it is detached first and index counts the list without
// it: in [A, B, C], inserting A at 2 gives [B, C, A]. Null and the layer itself are ignored.
void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index)
{
    if (!layer || layer.get() == this)
        return;
    // The argument may refer to an element of the very vector detach erases from, so a separate
    // copy keeps the layer alive and the pointer valid.
    auto keep = layer;
    detach(keep);
    // Clamped only after detach, which may have shortened this list; an earlier clamp could leave
    // an iterator past the end.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->m_superlayer = this;
    setNeedsLayout();
    noteChange();
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer)
{
    if (layer && layer->m_superlayer == this)
        detach(layer);
    insertSublayer(layer, m_sublayers.size());
}

// Detaching before the search keeps the index right: moving A below C in [A, B, C] finds C at 1 in
// [B, C] and gives [B, A, C]. An absent sibling puts the layer at the back.
void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling)
{
    if (layer && layer->m_superlayer == this)
        detach(layer);
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    insertSublayer(layer, it == m_sublayers.end() ? 0 : static_cast<size_t>(it - m_sublayers.begin()));
}

// Same detach-first rule, then one past the sibling: A above B in [A, B, C] finds B at 0 and gives
// [B, A, C]. An absent sibling puts the layer at the front.
void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling)
{
    if (layer && layer->m_superlayer == this)
        detach(layer);
    auto it = std::find(m_sublayers.begin(), m_sublayers.end(), sibling);
    insertSublayer(layer, it == m_sublayers.end() ? m_sublayers.size()
                                                  : static_cast<size_t>(it - m_sublayers.begin()) + 1);
}

void Layer::removeFromSuperlayer()
{
    if (!m_superlayer)
        return;
    auto& siblings = m_superlayer->m_sublayers;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& l) { return l.get() == this; });
    if (it != siblings.end()) {
        auto self = *it;   // keeps this layer alive until it is detached
        detach(self);
    }
    m_superlayer = nullptr;
    noteChange();
}

// Sorts a copy, so the stored order stays as inserted. Equal zPosition keeps that order: A, B, C
// with 0, 1, 0 draw as A, C, B.
std::vector<std::shared_ptr<Layer>> Layer::sublayersInDrawingOrder() const
{
    auto ordered = m_sublayers;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a->zPosition() < b->zPosition(); });
    return ordered;
}

// Unlike frame(), this honours the bounds origin. With origin (0, 20), size 100x50, a centred
// anchor and position (200, 100), the anchor is (50, 45), so own point (0, 20) lands at (150, 75).
AffineTransform Layer::transformToSuperlayer() const
{
    // Own point -> relative to the anchor -> transformed -> placed at position.
    Point anchor{m_bounds.x() + m_anchorPoint.x * m_bounds.width(), m_bounds.y() + m_anchorPoint.y * m_bounds.height()};
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concat(m_transform.affine())
        .concat(AffineTransform::translation(m_position.x, m_position.y));
}

namespace {
// Concatenates from the layer outwards, each step applied after those before it. The root's own
// placement is included, so the result lies in the space that holds the root.
AffineTransform toRoot(const Layer* layer)
{
    AffineTransform t;
    for (const Layer* l = layer; l; l = l->superlayer().get())
        t = t.concat(l->transformToSuperlayer());
    return t;
}
}

// Goes up to the common space, then down by the other layer's inverse. Both layers must share a
// root, or the two halves do not meet in the same space.
Point Layer::convertPointToLayer(Point p, const std::shared_ptr<const Layer>& layer) const
{
    Point inRoot = toRoot(this).apply(p);
    if (!layer)
        return inRoot;
    return toRoot(layer.get()).inverted().apply(inRoot);
}

Point Layer::convertPointFromLayer(Point p, const std::shared_ptr<const Layer>& layer) const
{
    Point inRoot = layer ? toRoot(layer.get()).apply(p) : p;
    return toRoot(this).inverted().apply(inRoot);
}

void Layer::setNeedsLayout()
{
    m_needsLayout = true;
}

void Layer::layoutIfNeeded()
{
    if (m_needsLayout) {
        // Cleared before the call, so a setNeedsLayout made during layout survives for the next
        // pass.
        m_needsLayout = false;
        layoutSublayers();
    }
    // Iterates over a copy because a sublayer's layout may edit m_sublayers, which would
    // invalidate the iterators. The descent happens even when this layer needed no layout, since a
    // request does not mark its superlayers.
    for (auto& sub : std::vector<std::shared_ptr<Layer>>(m_sublayers))
        sub->layoutIfNeeded();
}

void Layer::layoutSublayers()
{
    if (auto d = delegate())
        d->layoutSublayersOfLayer(*this);
}

// Counts once per pending redraw: repeated requests leave the counter alone until
// clearNeedsDisplay resets the flag.
void Layer::setNeedsDisplay()
{
    if (!m_needsDisplay) {
        m_needsDisplay = true;
        noteChange();
    }
}

// The owning view takes precedence; the delegate is asked only when there is none.
void Layer::drawInContext(GraphicsContext& context) const
{
    if (m_owningView)
        m_owningView->drawRect(context, m_bounds);
    else if (auto d = delegate())
        d->drawLayerInContext(*this, context);
}

bool Layer::needsDisplayForKey(const std::string&) const { return false; }

// Besides whole properties it answers parts such as "position.x", so one component can be animated
// alone. An unknown key gives the monostate alternative.
LayerValue Layer::valueForKey(const std::string& key) const
{
    if (key == "bounds") return m_bounds;
    if (key == "position") return m_position;
    if (key == "anchorPoint") return m_anchorPoint;
    if (key == "zPosition") return m_zPosition;
    if (key == "transform") return m_transform;
    if (key == "opacity") return m_opacity;
    if (key == "hidden") return m_hidden;
    if (key == "masksToBounds") return m_masksToBounds;
    if (key == "backgroundColor") return m_backgroundColor;
    if (key == "cornerRadius") return m_cornerRadius;
    if (key == "borderWidth") return m_borderWidth;
    if (key == "borderColor") return m_borderColor;
    if (key == "contents") return m_contents;
    if (key == "contentsRect") return m_contentsRect;
    if (key == "contentsScale") return m_contentsScale;
    if (key == "shouldRasterize") return m_shouldRasterize;
    if (key == "rasterizationScale") return m_rasterizationScale;
    if (key == "bounds.size") return m_bounds.size;
    if (key == "position.x") return m_position.x;
    if (key == "position.y") return m_position.y;
    return {};
}

// Each line needs both the key and the exact value type; otherwise nothing is written and the
// result is false. True means accepted, even if the value was already set.
bool Layer::setValueForKey(const std::string& key, const LayerValue& v)
{
    Rect r;
    Point p;
    Size s;
    double d = 0;
    bool b = false;
    Color c;
    Transform3D t;
    std::shared_ptr<const Image> image;
    if (key == "bounds" && take(v, r)) return setBounds(r), true;
    if (key == "position" && take(v, p)) return setPosition(p), true;
    if (key == "anchorPoint" && take(v, p)) return setAnchorPoint(p), true;
    if (key == "zPosition" && take(v, d)) return setZPosition(d), true;
    if (key == "transform" && take(v, t)) return setTransform(t), true;
    if (key == "opacity" && take(v, d)) return setOpacity(d), true;
    if (key == "hidden" && take(v, b)) return setHidden(b), true;
    if (key == "masksToBounds" && take(v, b)) return setMasksToBounds(b), true;
    if (key == "backgroundColor" && take(v, c)) return setBackgroundColor(c), true;
    if (key == "cornerRadius" && take(v, d)) return setCornerRadius(d), true;
    if (key == "borderWidth" && take(v, d)) return setBorderWidth(d), true;
    if (key == "borderColor" && take(v, c)) return setBorderColor(c), true;
    if (key == "contents" && take(v, image)) return setContents(image), true;
    if (key == "contentsRect" && take(v, r)) return setContentsRect(r), true;
    if (key == "contentsScale" && take(v, d)) return setContentsScale(d), true;
    if (key == "shouldRasterize" && take(v, b)) return setShouldRasterize(b), true;
    if (key == "rasterizationScale" && take(v, d)) return setRasterizationScale(d), true;
    // Parts are written through the whole property: with position (10, 20), "position.x" = 50
    // calls setPosition({50, 20}), so the hook hears "position" with the full old point.
    if (key == "bounds.size" && take(v, s)) return setBounds({m_bounds.origin, s}), true;
    if (key == "position.x" && take(v, d)) return setPosition({d, m_position.y}), true;
    if (key == "position.y" && take(v, d)) return setPosition({m_position.x, d}), true;
    return false;
}

// Without a hook the layer itself is returned, which requires that a shared pointer already owns
// it: shared_from_this throws otherwise.
std::shared_ptr<const Layer> Layer::presentationLayer() const
{
    if (auto& hook = hookStorage().presentation)
        return hook(*this);
    return std::static_pointer_cast<const Layer>(shared_from_this());
}

std::shared_ptr<Animation> Layer::actionForKey(const std::string&) { return {}; }

std::string Layer::description() const
{
    char buf[160];
    // snprintf cuts the text at 159 characters plus the terminator, so long values shorten the
    // result instead of overrunning buf.
    std::snprintf(buf, sizeof buf, "<Layer %p; position = %s; bounds = %s>", static_cast<const void*>(this),
                  m_position.description().c_str(), m_bounds.description().c_str());
    return buf;
}

// ---------------------------------------------------------------------------------------------------------------
// Animation (owned by the animation engine)
// ---------------------------------------------------------------------------------------------------------------

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key)
{
    AnimationEngine::shared().addAnimation(*this, animation, key);
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const
{
    return AnimationEngine::shared().animationForKey(*this, key);
}

// Reads this layer's list directly, in list order, and leaves out animations added without a key,
// since no lookup could find them.
std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& record : m_animationList.records())
        if (!record->key.empty())
            keys.push_back(record->key);
    return keys;
}

void Layer::removeAnimationForKey(const std::string& key) { AnimationEngine::shared().removeAnimation(*this, key); }
void Layer::removeAllAnimations() { AnimationEngine::shared().removeAllAnimations(*this); }

namespace {
// Presentation values and implicit animations come from the animation engine for every layer.
[[maybe_unused]] const bool kAnimationHooksInstalled = (AnimationEngine::install(), true);
}

}

// platform/UI/ScrollView.h
#pragma once
#include <UI/ShapeLayer.h>
#include <UI/View.h>
#include <memory>

namespace ui {

class ScrollView;

// Hears a scroll view's movements; every call is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// The axis the digital crown scrolls (the wrist framework's numbering).
enum class CrownScrollDirection { None = 0, Horizontal = 1, Vertical = 2 };

// A view whose bounds origin is the content offset: content of contentSize scrolls under it, within the insets.
// Drags and crown turns move it; with paging it comes to rest on whole pages. Movement ends at once (there is no
// momentum): a drag or turn that ends tells the delegate it will and did end decelerating.
class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = {});
    bool canBecomeFirstResponder() const override { return true; }   // the crown scrolls the first responder

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(const Point& offset);
    void setContentOffset(const Point& offset, bool animated);   // animated: also ends a scrolling animation
    Size contentSize() const { return m_contentSize; }
    void setContentSize(const Size& size);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& insets);
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool on) { m_pagingEnabled = on; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsHorizontal = on; setNeedsDisplay(); }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsVertical = on; setNeedsDisplay(); }
    CrownScrollDirection crownInputScrollDirection() const { return m_crownDirection; }
    void setCrownInputScrollDirection(CrownScrollDirection d) { m_crownDirection = d; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { m_delegate = std::move(d); }

    bool isDragging() const { return m_dragging; }
    bool isTracking() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    // Drag: the translation is the finger's movement since the drag began; velocity in points per second.
    void beginDragging();
    void dragTo(const Point& translation);
    void endDragging(const Point& velocity);
    // Crown: delta points along the crown axis (positive scrolls toward the end of the content).
    void crownScroll(double delta);
    void crownDidStop();

    void scrollRectToVisible(const Rect& rect, bool animated);

    // Shows the crown's scroll indicator along the right edge for a moment and fades it out, whether or not
    // the scroll indicators are shown: it tells the wearer that the crown scrolls this screen.
    void flashCrownScrollIndicator();
    static constexpr double kCrownIndicatorFlashSeconds = 0.8;
    static constexpr const char* kCrownIndicatorFlashKey = "crownIndicatorFlash";
    const std::shared_ptr<ShapeLayer>& crownIndicatorLayer() const { return m_crownIndicator; }
    Point clampedOffset(const Point& offset) const;

    void drawRect(GraphicsContext& context, const Rect& rect) override;
    bool drawsContent() const override { return true; }

private:
    void settle(const Point& target);
    Point pageAligned(const Point& offset, const Point& velocity) const;

    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_showsHorizontal = true;
    bool m_showsVertical = true;
    CrownScrollDirection m_crownDirection = CrownScrollDirection::None;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_crownActive = false;
    Point m_dragStart;
    std::shared_ptr<ShapeLayer> m_crownIndicator;
};

}

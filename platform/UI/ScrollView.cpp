/*
 * Scrolls by moving the origin of the view's bounds, and reports each move to a weakly held
 * delegate. Drags, crown turns and scrollRectToVisible all work out an offset and hand it to the
 * shared setContentOffset. A drag or crown turn must have begun before it can end: endDragging and
 * crownDidStop do nothing otherwise. Both can finish through settle, which brings the offset into
 * range and sends the decelerating calls. Two kinds of indicator exist, bars painted by drawRect
 * and a separate layer that flashes for the crown.
 */
#include <UI/GraphicsContext.h>
#include <UI/AnimationBasic.h>
#include <UI/AnimationTimingFunction.h>
#include <UI/ScrollView.h>
#include <UI/Transaction.h>
#include <algorithm>
#include <cmath>

namespace ui {

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::setContentOffset(const Point& offset)
{
    // An unchanged offset stops here, so the delegate hears only of real moves and may set the
    // same offset from within scrollViewDidScroll without looping.
    if (offset == contentOffset())
        return;
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    setNeedsDisplay();   // the indicators move
    setNeedsLayout();    // content that depends on what is in view (table rows) is placed again
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(const Point& offset, bool animated)
{
    setContentOffset(offset);
    if (animated)
        if (auto d = delegate())
            d->scrollViewDidEndScrollingAnimation(*this);
}

void ScrollView::setContentSize(const Size& size)
{
    m_contentSize = size;
    setNeedsDisplay();
}

void ScrollView::setContentInset(const EdgeInsets& insets) { m_contentInset = insets; }

Point ScrollView::minimumContentOffset() const { return {-m_contentInset.left, -m_contentInset.top}; }

Point ScrollView::maximumContentOffset() const
{
    // Content 500 high in a view of 224 with a bottom inset of 10 gives 286. Shorter content falls
    // back to the minimum, which also keeps the low end from exceeding the high end, as std::clamp
    // in clampedOffset requires.
    Point min = minimumContentOffset();
    return {std::max(min.x, m_contentSize.width + m_contentInset.right - bounds().width()),
            std::max(min.y, m_contentSize.height + m_contentInset.bottom - bounds().height())};
}

Point ScrollView::clampedOffset(const Point& o) const
{
    Point min = minimumContentOffset(), max = maximumContentOffset();
    return {std::clamp(o.x, min.x, max.x), std::clamp(o.y, min.y, max.y)};
}

Point ScrollView::pageAligned(const Point& offset, const Point& velocity) const
{
    auto align = [](double v, double start, double page, double vel) {
        if (page <= 0)
            return v;
        double pages = (v - start) / page;
        // With pages of 200, offset 250 is 1.25 pages: a positive velocity gives 400, a negative
        // one or none gives 200. The 1e-9 keeps an offset that is a rounding error past a boundary
        // from being taken a whole page on.
        double whole = vel > 0 ? std::ceil(pages - 1e-9) : vel < 0 ? std::floor(pages + 1e-9) : std::round(pages);
        return start + whole * page;
    };
    return {align(offset.x, 0, bounds().width(), velocity.x), align(offset.y, 0, bounds().height(), velocity.y)};
}

void ScrollView::settle(const Point& target)
{
    Point end = clampedOffset(target);
    auto d = delegate();
    m_decelerating = true;
    if (d)
        d->scrollViewWillBeginDecelerating(*this);
    setContentOffset(end);
    m_decelerating = false;
    // Fetched again, since a callback above may have set another delegate.
    if (auto d2 = delegate())
        d2->scrollViewDidEndDecelerating(*this);
}

void ScrollView::beginDragging()
{
    if (!m_scrollEnabled || m_dragging)
        return;
    m_dragging = true;
    m_dragStart = contentOffset();
    if (auto d = delegate())
        d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(const Point& translation)
{
    if (!m_dragging)
        return;
    // The content follows the finger: moving the finger up scrolls toward the end.
    Point wanted{m_dragStart.x - translation.x, m_dragStart.y - translation.y};
    // Content that fits the width, with no side insets, does not follow sideways movement, even
    // when bouncing is on.
    if (m_contentSize.width <= bounds().width() && m_contentInset.left == 0 && m_contentInset.right == 0)
        wanted.x = m_dragStart.x;
    // With bouncing the offset may leave the range here; endDragging brings it back through
    // settle.
    setContentOffset(m_bounces ? wanted : clampedOffset(wanted));
}

void ScrollView::endDragging(const Point& velocity)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // The offset the content is moving toward: paging rounds toward the fling; otherwise it rests in range.
    Point offset = contentOffset();
    // The velocity is the finger's, which runs opposite to the offset, hence the signs.
    Point target = m_pagingEnabled ? pageAligned(offset, {-velocity.x, -velocity.y}) : clampedOffset(offset);
    // A fling without paging may have a target equal to the offset; the delegate then still gets
    // the decelerating calls, though nothing moves.
    bool willDecelerate = target != offset || velocity.x != 0 || velocity.y != 0;
    if (auto d = delegate())
        d->scrollViewDidEndDragging(*this, willDecelerate);
    if (willDecelerate)
        settle(target);
}

void ScrollView::crownScroll(double delta)
{
    if (!m_scrollEnabled || m_crownDirection == CrownScrollDirection::None || delta == 0)
        return;
    m_crownActive = true;
    Point o = contentOffset();
    if (m_crownDirection == CrownScrollDirection::Vertical)
        o.y += delta;
    else
        o.x += delta;
    setContentOffset(clampedOffset(o));
}

void ScrollView::crownDidStop()
{
    if (!m_crownActive)
        return;
    m_crownActive = false;
    settle(m_pagingEnabled ? pageAligned(contentOffset(), {}) : contentOffset());
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    Point o = contentOffset();
    Rect b = bounds();
    // The far edge is handled first and the near edge last, so a rect larger than the view shows
    // its start: with 0..200 in view, 250..500 first gives 300, then 250.
    if (rect.maxY() > b.maxY())
        o.y += rect.maxY() - b.maxY();
    if (rect.minY() < o.y)
        o.y = rect.minY();
    if (rect.maxX() > b.maxX())
        o.x += rect.maxX() - b.maxX();
    if (rect.minX() < o.x)
        o.x = rect.minX();
    setContentOffset(clampedOffset(o), animated);
}

void ScrollView::drawRect(GraphicsContext& context, const Rect&)
{
    // Indicators: thin rounded bars along the right and bottom edges, sized by the visible share.
    Rect b = bounds();
    context.setFillColor(Color::white(1, 0.45));
    if (m_showsVertical && m_contentSize.height > b.height() && b.height() > 0) {
        // In a view 200 high over content of 800, the bar is 50 long; at offset 300 of 600 it sits
        // at 300 + 150 * 0.5 = 375. Adding the bounds origin keeps it in the visible part, and the
        // clamp holds it inside while the content bounces.
        double share = b.height() / m_contentSize.height;
        double length = std::max(8.0, b.height() * share);
        double range = std::max(1.0, m_contentSize.height - b.height());
        double y = b.y() + (b.height() - length) * std::clamp(b.y() / range, 0.0, 1.0);
        context.fillPath(Path::roundedRect({b.maxX() - 4, y, 2.5, length}, 1.25));
    }
    if (m_showsHorizontal && m_contentSize.width > b.width() && b.width() > 0) {
        double share = b.width() / m_contentSize.width;
        double length = std::max(8.0, b.width() * share);
        double range = std::max(1.0, m_contentSize.width - b.width());
        double x = b.x() + (b.width() - length) * std::clamp(b.x() / range, 0.0, 1.0);
        context.fillPath(Path::roundedRect({x, b.maxY() - 4, length, 2.5}, 1.25));
    }
}

void ScrollView::flashCrownScrollIndicator()
{
    const Rect b = bounds();
    if (b.height() <= 0)
        return;
    if (!m_crownIndicator) {
        m_crownIndicator = ShapeLayer::create();
        m_crownIndicator->setFillColor(Color::white(1, 0.6));
        layer()->addSublayer(m_crownIndicator);
    }
    // As long as the visible share of the content, at the offset's place (the whole edge for content that fits).
    const double content = std::max(m_contentSize.height, b.height());
    const double length = std::max(8.0, b.height() * b.height() / content);
    const double range = std::max(1.0, content - b.height());
    // Worked out for the offset at the time of the call; setContentOffset does not move this
    // layer.
    const double y = b.y() + (b.height() - length) * std::clamp(b.y() / range, 0.0, 1.0);
    const Rect bar{b.maxX() - 4, y, 2.5, length};
    // Placed at once; only the explicit flash animates.
    Transaction::begin();
    Transaction::setDisableActions(true);
    m_crownIndicator->setBounds({0, 0, bar.width(), bar.height()});
    m_crownIndicator->setPosition({bar.midX(), bar.midY()});
    m_crownIndicator->setPath(Path::roundedRect({0, 0, bar.width(), bar.height()}, 1.25));
    m_crownIndicator->setOpacity(0);   // where it rests once the flash is over
    Transaction::commit();
    auto flash = AnimationBasic::create("opacity");
    flash->setFromValue(1.0);
    flash->setToValue(0.0);
    flash->setDuration(kCrownIndicatorFlashSeconds);
    flash->setTimingFunction(AnimationTimingFunction::easeIn());
    m_crownIndicator->addAnimation(flash, kCrownIndicatorFlashKey);
}

}

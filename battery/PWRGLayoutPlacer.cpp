/*
 * Turns relative rectangles and points into absolute frames inside m_rect and puts the views under
 * the container. Each placing method runs the same course: a null view gives false, a zero
 * rectangle or point detaches the view and gives false, otherwise the frame or centre is set and
 * adopt attaches the view. pushRect and popRect work as a stack on m_rect, so what a placement
 * yields depends on the pushes still open when it is made.
 */
#include <UI/Label.h>
#include <battery/PWRGLayoutPlacer.h>
#include <battery/PWRGMakePointRelative.h>

std::shared_ptr<PWRGLayoutPlacer> PWRGLayoutPlacer::placerForRect(const ui::Rect& rect,
                                                                  const std::shared_ptr<ui::View>& container)
{
    auto placer = std::make_shared<PWRGLayoutPlacer>();
    placer->m_rect = rect;
    placer->m_container = container;
    return placer;
}

void PWRGLayoutPlacer::pushRect(const ui::Rect& rect)
{
    // The outer rectangle is saved before m_rect is overwritten, since the new one is resolved
    // against it.
    m_pushedRects.push_back(m_rect);
    m_rect = PWRGRelativeRect(rect, m_rect);
}

ui::Rect PWRGLayoutPlacer::popRect()
{
    // The result is the rectangle being left, not the one restored. With nothing pushed m_rect
    // stays as it is.
    ui::Rect current = m_rect;
    if (!m_pushedRects.empty()) {
        m_rect = m_pushedRects.back();
        m_pushedRects.pop_back();
    }
    return current;
}

ui::Rect PWRGLayoutPlacer::relativeRect(const ui::Rect& rect) const
{
    return PWRGRelativeRect(rect, m_rect);
}

void PWRGLayoutPlacer::adopt(const std::shared_ptr<ui::View>& view) const
{
    auto container = m_container.lock();
    // A view already in the container is not added again, so its place among its siblings stays. A
    // container that is gone leaves the view with a frame but no parent.
    if (container && view->superviewPointer() != container.get())
        container->addSubview(view);
}

bool PWRGLayoutPlacer::placeView(const std::shared_ptr<ui::View>& view, const ui::Rect& rect)
{
    if (!view)
        return false;
    // Both sides must be zero: {0, 5, 0, 10} is still placed.
    if (rect.width() == 0 && rect.height() == 0) {
        view->removeFromSuperview();
        return false;
    }
    view->setFrame(relativeRect(rect));
    adopt(view);
    return true;
}

bool PWRGLayoutPlacer::placeView(const std::shared_ptr<ui::View>& view, const ui::Rect& rect, ui::Point offset)
{
    // Shifting m_rect moves far-edge coordinates by the same amount as near-edge ones. The old
    // value is put back, so the offset lasts for one placement.
    ui::Rect saved = m_rect;
    m_rect = m_rect.offsetBy(offset.x, offset.y);
    bool placed = placeView(view, rect);
    m_rect = saved;
    return placed;
}

bool PWRGLayoutPlacer::placeLabel(const std::shared_ptr<ui::Label>& label, ui::Point baseline)
{
    if (!label)
        return false;
    if (baseline.x == 0 && baseline.y == 0) {
        label->removeFromSuperview();
        return false;
    }
    ui::Size size = label->intrinsicContentSize();
    // Negative intrinsic sizes are raised to 0 so that the frame never gets a negative side.
    size = {std::max(0.0, size.width), std::max(0.0, size.height)};
    ui::Point at = PWRGMakePointRelative(baseline, m_rect, size);
    // A negative y names the last line's baseline, any other the first line's (measured at the label's size).
    label->setFrame({at.x, at.y, size.width, size.height});
    double fromTop = baseline.y < 0 ? size.height - label->lastBaselineOffsetFromBottom()
                                    : label->firstBaselineOffsetFromTop();
    // Moves the label up so that the chosen baseline, not its top edge, lies at at.y.
    label->setFrame({at.x, at.y - fromTop, size.width, size.height});
    adopt(label);
    return true;
}

bool PWRGLayoutPlacer::placeViewAtCenter(const std::shared_ptr<ui::View>& view, ui::Point center)
{
    if (!view)
        return false;
    if (center.x == 0 && center.y == 0) {
        view->removeFromSuperview();
        return false;
    }
    // An empty size makes a far-edge coordinate count to the centre itself: x -10 in a rectangle
    // from 20 to 120 gives 110.
    view->setCenter(PWRGMakePointRelative(center, m_rect, {}));
    adopt(view);
    return true;
}

// battery/PWRGLayoutPlacer.h
#pragma once
#include <UI/Geometry.h>
#include <memory>
#include <vector>

namespace ui {
class Label;
class View;
}

// Puts views into rectangles of relative coordinates (PWRGMakePointRelative) inside one container view. A
// rectangle of zero width and height, or a point (0, 0), takes the view out instead: a layout table switches an
// element off that way. The current rectangle can be narrowed with pushRect: and restored with popRect.
// Main thread only.
class PWRGLayoutPlacer {
public:
    static std::shared_ptr<PWRGLayoutPlacer> placerForRect(const ui::Rect& rect, const std::shared_ptr<ui::View>& container);

    const ui::Rect& rect() const { return m_rect; }
    void setRect(const ui::Rect& rect) { m_rect = rect; }
    std::shared_ptr<ui::View> container() const { return m_container.lock(); }
    void setContainer(const std::shared_ptr<ui::View>& container) { m_container = container; }

    void pushRect(const ui::Rect& rect);
    ui::Rect popRect();
    ui::Rect relativeRect(const ui::Rect& rect) const;

    bool placeView(const std::shared_ptr<ui::View>& view, const ui::Rect& rect);
    bool placeView(const std::shared_ptr<ui::View>& view, const ui::Rect& rect, ui::Point offset);
    bool placeLabel(const std::shared_ptr<ui::Label>& label, ui::Point baseline);
    bool placeViewAtCenter(const std::shared_ptr<ui::View>& view, ui::Point center);

private:
    void adopt(const std::shared_ptr<ui::View>& view) const;

    std::vector<ui::Rect> m_pushedRects;
    std::weak_ptr<ui::View> m_container;
    ui::Rect m_rect;
};

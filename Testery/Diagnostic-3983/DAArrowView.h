// Testery/Diagnostic-3983/DAArrowView.h
#pragma once
#include <UI/Path.h>
#include <UI/ShapeLayer.h>
#include <UI/View.h>
#include <memory>

// A white arrow pointing up or down, drawn as strokes in a 20 x 30 box scaled by `scale`. Presenting adds to
// the held path, so hide the arrow before presenting it again.
class DAArrowView : public ui::View {
public:
    static std::shared_ptr<DAArrowView> create(const ui::Rect& frame, double scale);
    DAArrowView(const ui::Rect& frame, double scale);

    void presentUpArrow();
    void presentDownArrow();
    void hideArrow();

    const std::shared_ptr<ui::ShapeLayer>& arrow() const { return m_arrow; }
    const ui::Path& arrowPath() const { return m_arrowPath; }
    double scale() const { return m_scale; }

private:
    void present(ui::Point left, ui::Point tip, ui::Point right, ui::Point tail, ui::Point end);

    std::shared_ptr<ui::ShapeLayer> m_arrow;
    ui::Path m_arrowPath;
    double m_scale;
};

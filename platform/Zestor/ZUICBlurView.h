// platform/Zestor/ZUICBlurView.h
#pragma once
#include <UI/ImageView.h>
#include <Zestor/ZUICBlurViewSource.h>
#include <cstdint>
#include <memory>

// Shows a blur source's picture blurred (a frosted panel over what lies behind it). The picture is taken when
// the view is made and again on `refresh` (the blur factory refreshes every blur view of a source it is told to
// invalidate); a source that is gone leaves the view empty.
class ZUICBlurView : public ui::ImageView {
public:
    ZUICBlurView(const ui::Rect& frame, std::weak_ptr<ZUICBlurViewSource> source, int64_t style);

    std::shared_ptr<ZUICBlurViewSource> source() const { return m_source.lock(); }
    int64_t style() const { return m_style; }
    void refresh();
    unsigned refreshCount() const { return m_refreshCount; }

private:
    std::weak_ptr<ZUICBlurViewSource> m_source;
    int64_t m_style;
    unsigned m_refreshCount = 0;
};

/*
 * Fills an image view with its source's picture, blurred anew on each refresh; a missing source or
 * picture clears the image instead of keeping the old one.
 */
#include <Zestor/ZUICBlurView.h>

#include <Zestor/ZUICBlur.h>

ZUICBlurView::ZUICBlurView(const ui::Rect& frame, std::weak_ptr<ZUICBlurViewSource> source, int64_t style)
    : ui::ImageView(frame), m_source(std::move(source)), m_style(style)
{
    setContentMode(ui::ContentMode::ScaleAspectFill);
    setClipsToBounds(true);
    refresh();
}

void ZUICBlurView::refresh()
{
    ++m_refreshCount;
    auto source = m_source.lock();
    setImage(source ? ZUICBlurApply(source->snapshotImage(), m_style) : nullptr);
}

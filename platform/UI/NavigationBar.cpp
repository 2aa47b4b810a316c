/*
 * Shows a title in a single label that also stores the text, so the title is read back from there;
 * a new text asks for layout, and the view's layout and tint callbacks pass size and colour on to
 * the label.
 */
#include <UI/Font.h>
#include <UI/Label.h>
#include <UI/NavigationBar.h>

namespace ui {

namespace {

constexpr double kTitleInset = 8;        // from the screen's left edge
constexpr double kTitleFontSize = 15;

}

NavigationBar::NavigationBar(const Rect& frame) : View(frame), m_titleLabel(std::make_shared<Label>())
{
    setUserInteractionEnabled(false);
    m_titleLabel->setFont(Font::systemFont(kTitleFontSize, FontWeight::Semibold));
    m_titleLabel->setTextAlignment(TextAlignment::Left);
    m_titleLabel->setTextColor(tintColor());
    addSubview(m_titleLabel);
}

std::string NavigationBar::title() const
{
    return m_titleLabel->text();
}

void NavigationBar::setTitle(const std::string& title)
{
    if (title == m_titleLabel->text())
        return;
    m_titleLabel->setText(title);
    setNeedsLayout();
}

void NavigationBar::layoutSubviews()
{
    const Rect b = bounds();
    // The inset counts on both sides: a width of 320 leaves 304, and a bar narrower than 16 gives
    // 0 instead of a negative width.
    m_titleLabel->setFrame({kTitleInset, 0, std::max(0.0, b.width() - 2 * kTitleInset), b.height()});
}

void NavigationBar::tintColorDidChange()
{
    m_titleLabel->setTextColor(tintColor());
}

}

/*
 * Shows one centred message and reports a size that leaves room around it. The label is created on
 * first use, by setting the message or by layout.
 */
#include <UI/Font.h>
#include <quicksettings/KPRFActionSheetMessageView.h>

const std::shared_ptr<ui::Label>& KPRFActionSheetMessageView::label()
{
    if (!m_label) {
        m_label = std::make_shared<ui::Label>();
        m_label->setTextColor(ui::Color::whiteColor());
        m_label->setNumberOfLines(0);
        m_label->setTextAlignment(ui::TextAlignment::Center);
        m_label->setFont(ui::Font::systemFont(13));
        addSubview(m_label);
    }
    return m_label;
}

void KPRFActionSheetMessageView::setMessage(const std::string& message)
{
    label()->setText(message);
    setNeedsLayout();
}

ui::Size KPRFActionSheetMessageView::sizeThatFits(const ui::Size& size) const
{
    // A const method cannot create the label, so without one only the 20 points of padding are
    // reported.
    if (!m_label)
        return {0, 20};
    ui::Size fit = m_label->sizeThatFits(size);
    return {fit.width, fit.height + 20};
}

void KPRFActionSheetMessageView::layoutSubviews()
{
    ui::Rect b = bounds();
    // The 20 points of padding split into 12 above and 8 below: a text 32 high gives a view of 52,
    // with the label from 12 to 44.
    label()->setFrame({b.x(), b.y() + 12, b.width(), b.height() - 20});
}

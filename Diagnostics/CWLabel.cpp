// Diagnostics/CWLabel.cpp
#include <Diagnostics/CWLabel.h>

// Refits the height after each text, then calls a copy of the callback, which may replace
// onTextChange meanwhile.
void CWLabel::setText(const std::string& text)
{
    ui::Label::setText(text);
    const auto f = frame();
    const auto fitted = sizeThatFits(f.size);
    setFrame({f.x(), f.y(), f.width(), fitted.height});
    if (onTextChange) {
        auto renew = onTextChange;
        renew();
    }
}

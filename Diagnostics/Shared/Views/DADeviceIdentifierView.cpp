// Diagnostics/Shared/Views/DADeviceIdentifierView.cpp
#include <Core/DispatchQueue.h>
#include <Core/Format.h>
#include <Diagnostics/Shared/Views/DADeviceIdentifierView.h>
#include <UI/Font.h>

// Shows a device identifier, cut to two characters, above a row with the serial number, and folds
// both to zero height while the view is hidden or has no identifier. setDeviceIdentifier() passes
// the text to the main queue, where applyIdentifier() cuts, stores and shows it. The constraint
// pass, a new identifier and a change of visibility each end in setHeight(), which alone chooses
// between full and zero height. The two height constraints it writes to are made in the first pass
// and kept, while the other constraints are remade in every pass.
std::shared_ptr<DADeviceIdentifierView> DADeviceIdentifierView::create(const ui::Rect& frame,
                                                                       std::optional<std::string> serialNumber,
                                                                       std::string serialCaption)
{
    return std::make_shared<DADeviceIdentifierView>(frame, std::move(serialNumber), std::move(serialCaption));
}

DADeviceIdentifierView::DADeviceIdentifierView(const ui::Rect& frame, std::optional<std::string> serialNumber,
                                               const std::string& serialCaption)
    : ui::View(frame)
    , m_identifierLabel(ui::Label::create())
    , m_serialNumberContainer(ui::View::create())
    , m_serialNumberLabel(ui::Label::create())
    , m_serialNumberTextLabel(ui::Label::create())
{
    m_identifierLabel->setFont(ui::Font::boldSystemFont(20));
    m_identifierLabel->setTextAlignment(ui::TextAlignment::Center);
    m_identifierLabel->setNumberOfLines(1);
    m_identifierLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    m_identifierLabel->setTextColor(ui::Color::whiteColor());
    addSubview(m_identifierLabel);

    m_serialNumberContainer->setBackgroundColor(ui::Color::clearColor());
    addSubview(m_serialNumberContainer);

    m_serialNumberLabel->setNumberOfLines(1);
    m_serialNumberLabel->setLineBreakMode(ui::LineBreakMode::Clip);
    m_serialNumberLabel->setFont(ui::Font::preferredFont(ui::TextStyle::Body));
    m_serialNumberLabel->setTextColor(ui::Color::whiteColor());
    m_serialNumberLabel->setText(serialNumber.value_or(""));
    m_serialNumberContainer->addSubview(m_serialNumberLabel);

    m_serialNumberTextLabel->setTextAlignment(ui::TextAlignment::Right);
    m_serialNumberTextLabel->setNumberOfLines(1);
    m_serialNumberTextLabel->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
    m_serialNumberTextLabel->setMinimumScaleFactor(0.7);
    m_serialNumberTextLabel->setTextColor(ui::Color::lightGrayColor());
    m_serialNumberTextLabel->setFont(ui::Font::systemFont(18, ui::FontWeight::Regular));
    m_serialNumberTextLabel->setText(core::format("%@: ", serialCaption));
    m_serialNumberContainer->addSubview(m_serialNumberTextLabel);
    m_serialNumberTextLabel->setHidden(true);
    // Hiding does not take the caption out of the layout: the row's leading edge is tied to it, so
    // leftover text would keep its width and push the serial number off centre.
    m_serialNumberTextLabel->setText("");

    m_serialNumberLabel->setTextAlignment(ui::TextAlignment::Center);
    // Covers the four subviews but not this view, whose own placement is left to whoever adds it.
    for (auto* view : {static_cast<ui::View*>(m_identifierLabel.get()), m_serialNumberContainer.get(),
                       static_cast<ui::View*>(m_serialNumberLabel.get()),
                       static_cast<ui::View*>(m_serialNumberTextLabel.get())})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    setNeedsUpdateConstraints();
}

void DADeviceIdentifierView::updateConstraints()
{
    auto& row = *m_serialNumberContainer;
    // The old set has to go before the vector is overwritten, as the vector is what remembers
    // which constraints to switch off.
    ui::LayoutConstraint::deactivateConstraints(m_passConstraints);
    // From top to bottom: the identifier, a gap of 2 points, then the row, whose bottom lies 2
    // points below the view's own. Gap and overhang cancel out, so the view's height equals the
    // two heights added together and falls to 0 when both are 0. Sideways the row is centred, at
    // least 10 points wide and never wider than the view.
    m_passConstraints = {
        m_identifierLabel->leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        m_identifierLabel->trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        m_identifierLabel->topAnchor().constraintEqualToAnchor(topAnchor()),
        row.leadingAnchor().constraintGreaterThanOrEqualToAnchor(leadingAnchor()),
        row.trailingAnchor().constraintLessThanOrEqualToAnchor(trailingAnchor()),
        row.topAnchor().constraintEqualToAnchor(m_identifierLabel->bottomAnchor(), 2),
        row.centerXAnchor().constraintEqualToAnchor(centerXAnchor()),
        row.widthAnchor().constraintGreaterThanOrEqualToConstant(10),
        m_serialNumberLabel->trailingAnchor().constraintEqualToAnchor(row.trailingAnchor()),
        m_serialNumberLabel->topAnchor().constraintEqualToAnchor(row.topAnchor()),
        m_serialNumberLabel->bottomAnchor().constraintEqualToAnchor(row.bottomAnchor()),
        m_serialNumberTextLabel->trailingAnchor().constraintEqualToAnchor(m_serialNumberLabel->leadingAnchor()),
        m_serialNumberTextLabel->leadingAnchor().constraintEqualToAnchor(row.leadingAnchor()),
        m_serialNumberTextLabel->topAnchor().constraintEqualToAnchor(row.topAnchor()),
        m_serialNumberTextLabel->bottomAnchor().constraintEqualToAnchor(row.bottomAnchor()),
        row.bottomAnchor().constraintEqualToAnchor(bottomAnchor(), 2),
    };
    ui::LayoutConstraint::activateConstraints(m_passConstraints);
    // Made once only, because setHeight() later changes the constant of this same object.
    if (!m_identifierLabelHeightConstraint) {
        m_identifierLabelHeightConstraint = m_identifierLabel->heightAnchor().constraintEqualToConstant(kIdentifierHeight);
        // Below required priority, so a height imposed on the view from outside wins without a
        // conflict.
        m_identifierLabelHeightConstraint->setPriority(ui::LayoutConstraint::kPriorityDefaultHigh);
        m_identifierLabelHeightConstraint->setActive(true);
    }
    if (!m_serialNumberLabelHeightConstraint) {
        // Set on the row, not on the label; the label follows because its top and bottom are tied
        // to the row's.
        m_serialNumberLabelHeightConstraint = row.heightAnchor().constraintEqualToConstant(kSerialRowHeight);
        m_serialNumberLabelHeightConstraint->setPriority(ui::LayoutConstraint::kPriorityDefaultHigh);
        m_serialNumberLabelHeightConstraint->setActive(true);
    }
    // The constraints above start at full height, so this folds them at once if there is no
    // identifier yet or the view is hidden.
    setHeight();
    ui::View::updateConstraints();
}

// Counts UTF-8 characters and not bytes, so a cut never falls inside one. For "é1x", bytes C3 A9
// 31 78, the first round takes C3 and A9, the second takes 31, and the result is "é1". Shorter
// text comes back whole and empty text stays empty. A combining mark counts as a character of its
// own.
std::string DADeviceIdentifierView::firstTwoCharacters(const std::string& text)
{
    size_t end = 0;
    for (int characters = 0; characters < 2 && end < text.size(); ++characters) {
        ++end;
        // Continuation bytes have the top bits 10: A9 & C0 is 80, while the digit 31 & C0 is 0 and
        // ends the loop.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;   // continuation bytes belong to the character
    }
    return text.substr(0, end);
}

// Returns before anything changes: the stored identifier and the label are updated only when the
// main queue reaches the block. Calls made one after another are applied in that order, so the
// last one wins.
void DADeviceIdentifierView::setDeviceIdentifier(const std::string& identifier)
{
    // A waiting block must not keep the view alive, so it holds a weak pointer and does nothing if
    // the view is gone by then. shared_from_this() needs a shared_ptr owner, which rules out
    // calling this from the constructor.
    std::weak_ptr<DADeviceIdentifierView> weak =
        std::static_pointer_cast<DADeviceIdentifierView>(shared_from_this());
    core::DispatchQueue::main()->async([weak, identifier] {
        if (auto self = weak.lock())
            self->applyIdentifier(identifier);
    });
}

void DADeviceIdentifierView::applyIdentifier(const std::string& identifier)
{
    // An empty identifier is stored as such, and setHeight() below then folds the view.
    m_deviceIdentifier = firstTwoCharacters(identifier);
    m_identifierLabel->setText(m_deviceIdentifier);
    setHeight();
}

void DADeviceIdentifierView::setHidden(bool hidden)
{
    // Comes first because setHeight() reads isHidden() and would otherwise act on the old state.
    ui::View::setHidden(hidden);
    setHeight();
}

void DADeviceIdentifierView::setHeight()
{
    // The serial number has no part in this: with an identifier set, an empty serial number still
    // gets its row.
    const bool shown = !isHidden() && !m_deviceIdentifier.empty();
    // Before the first constraint pass neither constraint exists and this call changes nothing;
    // the pass calls setHeight() itself once they are made, so no state is lost.
    if (m_identifierLabelHeightConstraint)
        m_identifierLabelHeightConstraint->setConstant(shown ? kIdentifierHeight : 0);
    if (m_serialNumberLabelHeightConstraint)
        m_serialNumberLabelHeightConstraint->setConstant(shown ? kSerialRowHeight : 0);
}

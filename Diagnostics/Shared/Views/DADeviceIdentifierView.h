// Diagnostics/Shared/Views/DADeviceIdentifierView.h
#pragma once
#include <UI/Label.h>
#include <UI/LayoutConstraint.h>
#include <UI/View.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The short identifier the service host can ask the app to show, in large type above the watch's serial
// number. Both rows collapse to no height while the view is hidden or has no identifier.
class DADeviceIdentifierView : public ui::View {
public:
    static constexpr double kIdentifierHeight = 22;
    static constexpr double kSerialRowHeight = 18;

    // initWithFrame:. `serialNumber` is the system component's and `serialCaption` the wearer's text for
    // "SERIAL", both read once by the screen that shows the view.
    static std::shared_ptr<DADeviceIdentifierView> create(const ui::Rect& frame,
                                                          std::optional<std::string> serialNumber,
                                                          std::string serialCaption = "");
    DADeviceIdentifierView(const ui::Rect& frame, std::optional<std::string> serialNumber,
                           const std::string& serialCaption);

    void updateConstraints() override;
    // Any thread: the work is queued on the main queue. At most the first two characters are kept.
    void setDeviceIdentifier(const std::string& identifier);
    void setHidden(bool hidden) override;
    void setHeight();

    const std::string& deviceIdentifier() const { return m_deviceIdentifier; }
    const std::shared_ptr<ui::Label>& identifierLabel() const { return m_identifierLabel; }
    const std::shared_ptr<ui::View>& serialNumberContainer() const { return m_serialNumberContainer; }
    const std::shared_ptr<ui::Label>& serialNumberLabel() const { return m_serialNumberLabel; }
    const std::shared_ptr<ui::Label>& serialNumberTextLabel() const { return m_serialNumberTextLabel; }
    const std::shared_ptr<ui::LayoutConstraint>& identifierLabelHeightConstraint() const
    {
        return m_identifierLabelHeightConstraint;
    }
    const std::shared_ptr<ui::LayoutConstraint>& serialNumberLabelHeightConstraint() const
    {
        return m_serialNumberLabelHeightConstraint;
    }

    // The first two characters (not bytes) of a UTF-8 text.
    static std::string firstTwoCharacters(const std::string& text);

private:
    void applyIdentifier(const std::string& identifier);

    std::string m_deviceIdentifier;
    std::shared_ptr<ui::Label> m_identifierLabel;
    std::shared_ptr<ui::View> m_serialNumberContainer;
    std::shared_ptr<ui::Label> m_serialNumberLabel;
    std::shared_ptr<ui::Label> m_serialNumberTextLabel;
    std::shared_ptr<ui::LayoutConstraint> m_identifierLabelHeightConstraint;
    std::shared_ptr<ui::LayoutConstraint> m_serialNumberLabelHeightConstraint;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> m_passConstraints;
};

// Diagnostics/CWMainView.h
#pragma once
#include <Diagnostics/CWLabel.h>
#include <Diagnostics/Shared/Views/DACheckAnimationView.h>
#include <Diagnostics/Shared/Views/QPProgressIndicatorView.h>
#include <UI/LayoutConstraint.h>
#include <UI/View.h>
#include <memory>
#include <vector>

// The middle of the main screen: the spinner at the top, the status text below it and the check mark in the
// spinner's place. The view ends at the status text's first baseline; further lines hang below it.
class CWMainView : public ui::View {
public:
    static std::shared_ptr<CWMainView> create(const ui::Rect& frame = {}) { return std::make_shared<CWMainView>(frame); }
    explicit CWMainView(const ui::Rect& frame = {});

    double statusLabelHeight() const { return m_statusLabel->frame().height(); }
    void updateConstraints() override;
    static bool isDeviceCompact();

    const std::shared_ptr<QPProgressIndicatorView>& progressActivityView() const { return m_progressActivityView; }
    const std::shared_ptr<CWLabel>& statusLabel() const { return m_statusLabel; }
    const std::shared_ptr<DACheckAnimationView>& checkAnimationView() const { return m_checkAnimationView; }

private:
    std::shared_ptr<QPProgressIndicatorView> m_progressActivityView;
    std::shared_ptr<CWLabel> m_statusLabel;
    std::shared_ptr<DACheckAnimationView> m_checkAnimationView;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> m_passConstraints;
};

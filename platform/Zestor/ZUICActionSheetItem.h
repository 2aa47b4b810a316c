// platform/Zestor/ZUICActionSheetItem.h
#pragma once
#include <Core/Object.h>
#include <UI/AttributedString.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class View;
}

// One action of an action sheet or alert sheet: a titled row (or a custom content view) and what a tap does.
// Style 0 is a plain action, 1 a destructive one (red title), 2 one whose content blends with the sheet.
// After a tap the sheet goes away unless `shouldDismiss` is NO; a row that should remain selected stays lit.
class ZUICActionSheetItem : public core::Object {
public:
    using ActionHandler = std::function<void(const std::shared_ptr<ZUICActionSheetItem>& item)>;
    static constexpr int64_t kStyleDefault = 0;
    static constexpr int64_t kStyleDestructive = 1;
    static constexpr int64_t kStyleBlend = 2;

    static std::shared_ptr<ZUICActionSheetItem> actionWithTitle(std::string title, int64_t style, ActionHandler handler);
    static std::shared_ptr<ZUICActionSheetItem> actionWithTitle(std::string title, int64_t style,
                                                                std::function<void()> handler);

    ZUICActionSheetItem(std::string title, int64_t style, ActionHandler handler);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    int64_t style() const { return m_style; }
    void setStyle(int64_t style) { m_style = style; }
    const ActionHandler& actionHandler() const { return m_handler; }
    void setActionHandler(ActionHandler handler) { m_handler = std::move(handler); }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool shouldRemainSelected() const { return m_shouldRemainSelected; }
    void setShouldRemainSelected(bool on) { m_shouldRemainSelected = on; }
    bool shouldDismiss() const { return m_shouldDismiss; }
    void setShouldDismiss(bool on) { m_shouldDismiss = on; }
    ui::TextAlignment titleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(ui::TextAlignment alignment) { m_titleAlignment = alignment; }

    // A custom row in place of the title, and a small view before the title.
    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }
    void setContentView(std::shared_ptr<ui::View> view) { m_contentView = std::move(view); }
    const std::shared_ptr<ui::View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<ui::View> view) { m_accessoryView = std::move(view); }

    std::string description() const override;

private:
    std::string m_title;
    int64_t m_style;
    ActionHandler m_handler;
    bool m_selected = false;
    bool m_loading = false;
    bool m_enabled = true;
    bool m_shouldRemainSelected = false;
    bool m_shouldDismiss = true;
    ui::TextAlignment m_titleAlignment = ui::TextAlignment::Center;
    std::shared_ptr<ui::View> m_contentView;
    std::shared_ptr<ui::View> m_accessoryView;
};

// platform/Zestor/ZUICActionSheetCell.h
#pragma once
#include <UI/AttributedString.h>
#include <Zestor/ZUICTableViewCell.h>
#include <memory>
#include <optional>
#include <string>

// A table row of an action sheet: a title (with an optional small view before it) on a platter, or a custom
// content view in place of both. Destructive rows show their title in red; rows that blend show no platter;
// a loading row dims its title; a disabled row greys it.
class ZUICActionSheetCell : public ZUICTableViewCell {
public:
    ZUICActionSheetCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    static constexpr double kVerticalPadding = 10;
    static constexpr double kAccessorySpacing = 6;
    // The row height for a title and accessory at a cell width: the wrapped title plus padding, at least a
    // platter button's height.
    static double heightForRowWithTitle(const std::string& title, const std::shared_ptr<ui::View>& leftAccessoryView,
                                        double cellWidth);

    const std::shared_ptr<ui::View>& customContentView() const { return m_custom; }
    void setCustomContentView(std::shared_ptr<ui::View> view);
    const std::shared_ptr<ui::View>& leftAccessoryView() const { return m_accessory; }
    void setLeftAccessoryView(std::shared_ptr<ui::View> view);
    std::optional<std::string> accessoryTitle() const;
    void setAccessoryTitle(std::optional<std::string> title);
    void setAccessoryTitleAlignment(ui::TextAlignment alignment);
    bool blendsContent() const { return m_blends; }
    void setBlendsContent(bool on);
    bool isDestructive() const { return m_destructive; }
    void setDestructive(bool on);
    bool isLoading() const { return m_loading; }
    void setLoading(bool on);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void restyle();

    std::shared_ptr<ui::View> m_custom;
    std::shared_ptr<ui::View> m_accessory;
    bool m_blends = false;
    bool m_destructive = false;
    bool m_loading = false;
    bool m_enabled = true;
};

// platform/Zestor/ZUICButton.h
#pragma once
#include <UI/Button.h>
#include <cstdint>
#include <memory>

// The framework's button. Type 0 is a plain title; type 1 a platter: a rounded dark-grey plate with a white
// title that lightens while touched and is as tall as the device's platter buttons. A destructive button shows
// its title in red.
class ZUICButton : public ui::Button {
public:
    static constexpr int64_t kTypePlain = 0;
    static constexpr int64_t kTypePlatter = 1;

    explicit ZUICButton(int64_t zuicButtonType = kTypePlain, const ui::Rect& frame = {});
    static std::shared_ptr<ZUICButton> buttonWithType(int64_t zuicButtonType);

    int64_t zuicButtonType() const { return m_zuicType; }
    bool isDestructive() const { return m_destructive; }
    void setDestructive(bool destructive);

    ui::Size intrinsicContentSize() const override;
    ui::Size sizeThatFits(const ui::Size& size) const override;

    static ui::Color platterColor();
    static ui::Color highlightedPlatterColor();

protected:
    void stateDidChange() override;

private:
    void applyColors();

    int64_t m_zuicType;
    bool m_destructive = false;
};

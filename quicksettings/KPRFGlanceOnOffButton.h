// quicksettings/KPRFGlanceOnOffButton.h
#pragma once
#include <UI/Button.h>
#include <UI/Color.h>
#include <UI/Image.h>
#include <memory>
#include <string>

// A cell of the glance grid: a toggle with an on look and an off look (each a glyph and a pill platter), a
// disabled look, and the two status-line texts of a change. It does not toggle on touch: its owner calls
// setOnOffState. In store demonstration mode it is always disabled.
class KPRFGlanceOnOffButton : public ui::Button {
public:
    explicit KPRFGlanceOnOffButton(const ui::Rect& frame);
    static std::shared_ptr<KPRFGlanceOnOffButton> create(const ui::Rect& frame);

    void setEnabled(bool enabled) override;
    void setBounds(const ui::Rect& bounds) override;
    void setFrame(const ui::Rect& frame) override;

    bool onOffState() const { return m_onOffState; }
    void setOnOffState(bool on);

    const std::shared_ptr<ui::Image>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<ui::Image> mask) { m_mask = std::move(mask); }
    const std::shared_ptr<ui::Image>& onStateImage() const { return m_onStateImage; }
    void setOnStateImage(std::shared_ptr<ui::Image> image);
    const std::shared_ptr<ui::Image>& onStateBackground() const { return m_onStateBackground; }
    void setOnStateBackground(std::shared_ptr<ui::Image> image);
    const std::string& onStateText() const { return m_onStateText; }
    void setOnStateText(std::string text) { m_onStateText = std::move(text); }
    const std::shared_ptr<ui::Image>& offStateImage() const { return m_offStateImage; }
    void setOffStateImage(std::shared_ptr<ui::Image> image);
    const std::shared_ptr<ui::Image>& offStateBackground() const { return m_offStateBackground; }
    void setOffStateBackground(std::shared_ptr<ui::Image> image);
    const std::string& offStateText() const { return m_offStateText; }
    void setOffStateText(std::string text) { m_offStateText = std::move(text); }
    const std::shared_ptr<ui::Image>& disabledStateImage() const { return m_disabledStateImage; }
    void setDisabledStateImage(std::shared_ptr<ui::Image> image);
    const std::shared_ptr<ui::Image>& disabledStateBackground() const { return m_disabledStateBackground; }
    void setDisabledStateBackground(std::shared_ptr<ui::Image> image);
    const ui::Color& onStatePlatterColor() const { return m_onStatePlatterColor; }
    void setOnStatePlatterColor(const ui::Color& color);

    // The shared colours: white (the first on platter) and the off and disabled platter's.
    static const ui::Color& whitePlatterColor();
    static const ui::Color& offPlatterColor();

private:
    void makePlatters(const ui::Size& size);

    bool m_onOffState = false;
    std::shared_ptr<ui::Image> m_mask;
    std::shared_ptr<ui::Image> m_onStateImage;
    std::shared_ptr<ui::Image> m_onStateBackground;
    std::string m_onStateText;
    std::shared_ptr<ui::Image> m_offStateImage;
    std::shared_ptr<ui::Image> m_offStateBackground;
    std::string m_offStateText;
    std::shared_ptr<ui::Image> m_disabledStateImage;
    std::shared_ptr<ui::Image> m_disabledStateBackground;
    ui::Color m_onStatePlatterColor;
};

// Testery/Diagnostic-3939/DAButtonSwitchSpecification.h
#pragma once
#include <Testery/Diagnostic-3939/DAAsset.h>
#include <UI/Geometry.h>

// Where the animation goes ("position": "x", "y", "w", "h" in points, -5000 to 5000) and which sprite sheet
// it plays ("asset").
class DAButtonSwitchSpecification : public DASpecification {
public:
    static std::shared_ptr<DAButtonSwitchSpecification> initWithDictionary(const core::Dictionary& dictionary);

    const ui::Rect& position() const { return m_position; }
    const std::shared_ptr<DAAsset>& asset() const { return m_asset; }

private:
    ui::Rect m_position;
    std::shared_ptr<DAAsset> m_asset;
};

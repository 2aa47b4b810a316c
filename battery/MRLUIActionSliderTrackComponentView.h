// battery/MRLUIActionSliderTrackComponentView.h
#pragma once
#include <UI/View.h>
#include <memory>

// A piece of a slide-to-act control's track: a plain view whose mask path changes animate with the animation
// around them.
class MRLUIActionSliderTrackComponentView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<MRLUIActionSliderTrackComponentView> create(const ui::Rect& frame = {})
    {
        return std::make_shared<MRLUIActionSliderTrackComponentView>(frame);
    }
    bool shouldAnimatePropertyWithKey(const std::string& key) const override;
};

/*
 * Adds "path" to the keys ui::View already animates, and defers for others.
 */
#include <battery/MRLUIActionSliderTrackComponentView.h>

bool MRLUIActionSliderTrackComponentView::shouldAnimatePropertyWithKey(const std::string& key) const
{
    return key == "path" || ui::View::shouldAnimatePropertyWithKey(key);
}

// platform/Merrow/MUISAlertBackgroundProvider.h
#pragma once
#include <memory>

namespace ui {
class Image;
class View;
}

// What an alert's background shows: a picture (blurred behind the alert) and a view, either may be missing.
class MUISAlertBackgroundProvider {
public:
    virtual ~MUISAlertBackgroundProvider() = default;
    virtual std::shared_ptr<ui::Image> image() = 0;
    virtual std::shared_ptr<ui::View> view() = 0;
};

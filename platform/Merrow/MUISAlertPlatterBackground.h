// platform/Merrow/MUISAlertPlatterBackground.h
#pragma once
#include <Zestor/ZUICBlurViewSource.h>
#include <memory>

namespace ui {
class View;
}

// A view an alert's platters blur behind themselves (the alert's background).
class MUISAlertPlatterViewBackgroundSource : public ZUICBlurViewSource {};

// Something that contains an alert platter and can name the view its platters blur.
class MUISAlertPlatterBackgroundContainer {
public:
    virtual ~MUISAlertPlatterBackgroundContainer() = default;
    virtual std::shared_ptr<ui::View> backgroundSourceForAlertPlatterView(const std::shared_ptr<ui::View>& platterView) = 0;
};

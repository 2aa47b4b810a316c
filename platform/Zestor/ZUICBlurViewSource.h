// platform/Zestor/ZUICBlurViewSource.h
#pragma once
#include <memory>

namespace ui {
class Image;
}

// Posted on the default notification center (object: the source view) when a blur source moved to a window,
// so that blur views made from it before it was on screen take their picture again.
inline constexpr const char* ZUICBlurViewSourceDidMoveToWindowNotification =
    "ZUICBlurViewSourceDidMoveToWindowNotification";

// A view that blur views can show blurred: it answers the picture to blur and whether it announces its moves
// to a window.
class ZUICBlurViewSource {
public:
    virtual ~ZUICBlurViewSource() = default;
    virtual std::shared_ptr<ui::Image> snapshotImage() const = 0;
    virtual bool postsDidMoveToWindowNotification() const { return false; }
};

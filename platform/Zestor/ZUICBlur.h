// platform/Zestor/ZUICBlur.h
#pragma once
#include <cstdint>
#include <memory>

namespace ui {
class Image;
}

// Blur styles: 0 is the system's regular background blur, 1 a light one.
inline constexpr int64_t ZUICBlurStyleRegular = 0;
inline constexpr int64_t ZUICBlurStyleLight = 1;

// The image blurred in the given style (three box passes, which come close to a Gaussian), of the same size
// and scale; empty for an empty image. An unknown style blurs as the regular one.
std::shared_ptr<ui::Image> ZUICBlurApply(const std::shared_ptr<ui::Image>& image, int64_t style);
// The blur radius of a style, in points.
double ZUICBlurRadiusForStyle(int64_t style);

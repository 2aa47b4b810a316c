/*
 * Changes a layer's path and line width, either directly or through a pair of explicit animations.
 * Each animation records the old value before the layer takes the new one; read afterwards, both
 * ends would be equal and nothing would move. The layer itself holds the final value, so it stays
 * there once the animation ends.
 */
#include <Testery/Diagnostic-3983/DAArcPathAnimation.h>

#include <UI/AnimationTimingFunction.h>

void DAArcPathAnimation::animate(ui::ShapeLayer& layer, const ui::Path& path, double lineWidth, double duration)
{
    if (duration == 0) {
        layer.setPath(path);
        layer.setLineWidth(lineWidth);
        return;
    }
    auto move = ui::AnimationBasic::create("path");
    move->setDuration(duration);
    move->setTimingFunction(ui::AnimationTimingFunction::easeOut());
    move->setFromValue(layer.path());
    move->setToValue(path);
    layer.setPath(path);
    layer.addAnimation(move, "path");
    auto width = ui::AnimationBasic::create("lineWidth");
    width->setDuration(duration);
    width->setFromValue(layer.lineWidth());
    width->setToValue(lineWidth);
    layer.setLineWidth(lineWidth);
    layer.addAnimation(width, "lineWidth");
}

// platform/UI/AnimationBasic.cpp
#include <UI/AnimationBasic.h>
#include <UI/AnimationValue.h>

namespace ui {

std::shared_ptr<AnimationBasic> AnimationBasic::create(std::string keyPath)
{
    auto animation = std::make_shared<AnimationBasic>();
    animation->setKeyPath(std::move(keyPath));
    return animation;
}

std::pair<LayerValue, LayerValue> AnimationBasic::ends(const LayerValue& model, const LayerValue& base) const
{
    bool from = !AnimationValue::isEmpty(m_from), to = !AnimationValue::isEmpty(m_to),
         by = !AnimationValue::isEmpty(m_by);
    // Tested first, so the by value is ignored when all three are set.
    if (from && to)
        return {m_from, m_to};
    if (from && by)
        return {m_from, AnimationValue::add(m_from, m_by)};
    if (by && to)
        return {AnimationValue::subtract(m_to, m_by), m_to};
    if (from)
        return {m_from, model};
    if (to)
        return {base, m_to};
    if (by)
        return {base, AnimationValue::add(base, m_by)};
    return {base, model};
}

LayerValue AnimationBasic::valueAt(double fraction, double, const LayerValue& model, const LayerValue& base) const
{
    // The ends are resolved again for each value, so when one comes from the model, a change of
    // the model during the run moves it.
    auto [a, b] = ends(model, base);
    return AnimationValue::interpolate(a, b, fraction);
}

}

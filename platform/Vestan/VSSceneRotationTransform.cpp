/*
 * Gives the rotation a readable text form that shows its angle in radians.
 */
#include <Vestan/VSSceneRotationTransform.h>

#include <Core/Format.h>

std::string VSSceneRotationTransform::description() const
{
    return core::format("<VSSceneRotationTransform radians=%g>", m_radians);
}

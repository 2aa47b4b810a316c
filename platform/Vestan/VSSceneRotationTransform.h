// platform/Vestan/VSSceneRotationTransform.h
#pragma once
#include <Core/Object.h>
#include <UI/AffineTransform.h>

// A scene transform that turns the whole scene by an angle (pi: upside down, for a watch worn the other way).
class VSSceneRotationTransform : public core::Object {
public:
    explicit VSSceneRotationTransform(double radians) : m_radians(radians) {}   // initWithRadians:

    double radians() const { return m_radians; }
    ui::AffineTransform affineTransform() const { return ui::AffineTransform::rotation(m_radians); }
    std::string description() const override;

private:
    double m_radians;
};

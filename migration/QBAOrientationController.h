// migration/QBAOrientationController.h
#pragma once
#include <Vestan/VSSceneRotationTransform.h>
#include <memory>

// Turns the app's scene upside down when the wearer wears the watch the other way round: the boolean
// preference "invertUI" of "com.tamber.kelo", read once when the controller is made.
class QBAOrientationController {
public:
    static constexpr const char* kPreferenceDomain = "com.tamber.kelo";
    static constexpr const char* kInvertKey = "invertUI";
    static constexpr float kInvertedRadians = 3.1415927f;
    static constexpr int64_t kInvertedInterfaceOrientation = 2;

    QBAOrientationController();
    const std::shared_ptr<VSSceneRotationTransform>& sceneTransform() const { return m_sceneTransform; }

private:
    std::shared_ptr<VSSceneRotationTransform> m_sceneTransform;
};

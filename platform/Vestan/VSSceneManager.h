// platform/Vestan/VSSceneManager.h
#pragma once
#include <Vestan/VSSceneRotationTransform.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ui {
class Screen;
}

// The process's scenes on the displays. A default transform attached to a display (none: the main display)
// applies to everything the process shows there: the screen is drawn through it.
class VSSceneManager {
public:
    static std::shared_ptr<VSSceneManager> sharedInstance();
    static void resetSharedInstance();   // test seam; also takes the transform off the main screen

    // attachDefaultTransform:forDisplay:
    void attachDefaultTransform(std::shared_ptr<VSSceneRotationTransform> transform,
                                std::optional<std::string> display = std::nullopt);
    std::shared_ptr<VSSceneRotationTransform> defaultTransform() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<VSSceneRotationTransform> m_transform;
};

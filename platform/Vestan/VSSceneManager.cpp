/*
 * Holds the process's default scene transform and passes its affine form on to the main screen.
 * The mutex guards only the stored pointer; the screen is updated after it is released.
 */
#include <Vestan/VSSceneManager.h>

#include <Core/Log.h>
#include <Core/ProcessShared.h>
#include <UI/Screen.h>

namespace {
core::ProcessShared<VSSceneManager> s_shared;
}

std::shared_ptr<VSSceneManager> VSSceneManager::sharedInstance()
{
    return s_shared.get();
}

void VSSceneManager::resetSharedInstance()
{
    s_shared.reset();
    // The screen keeps its own copy of the setting, so dropping the manager alone would leave it
    // transformed.
    ui::Screen::mainScreen()->setDefaultTransform({});
}

void VSSceneManager::attachDefaultTransform(std::shared_ptr<VSSceneRotationTransform> transform,
                                            std::optional<std::string> display)
{
    // No name at all counts as the main display.
    if (display && *display != "main") {
        // The watch has one display; a transform for another goes nowhere.
        core::Log(core::Log::kDefaultCategory, "com.tamber.vestan").error("no display %@ to transform", *display);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_transform = transform;
    }
    // A null transform sets a default one, which takes the earlier one off.
    ui::Screen::mainScreen()->setDefaultTransform(transform ? transform->affineTransform() : ui::AffineTransform{});
}

std::shared_ptr<VSSceneRotationTransform> VSSceneManager::defaultTransform() const
{
    std::lock_guard lock(m_mutex);
    // The pointer is copied under the lock, so the caller's transform stays alive even if another
    // thread replaces it.
    return m_transform;
}

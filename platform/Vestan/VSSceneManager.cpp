#include <Vestan/VSSceneManager.h>

#include <Core/Log.h>
#include <UI/Screen.h>

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<VSSceneManager>& storage()
{
    static std::shared_ptr<VSSceneManager> manager;
    return manager;
}
}

std::shared_ptr<VSSceneManager> VSSceneManager::sharedInstance()
{
    std::lock_guard lock(s_sharedMutex);
    auto& m = storage();
    if (!m)
        m = std::make_shared<VSSceneManager>();
    return m;
}

void VSSceneManager::resetSharedInstance()
{
    std::lock_guard lock(s_sharedMutex);
    storage().reset();
    ui::Screen::mainScreen()->setDefaultTransform({});
}

void VSSceneManager::attachDefaultTransform(std::shared_ptr<VSSceneRotationTransform> transform,
                                            std::optional<std::string> display)
{
    if (display && *display != "main") {
        // The watch has one display; a transform for another goes nowhere.
        core::Log(core::Log::kDefaultCategory, "com.tamber.vestan").error("no display %@ to transform", *display);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_transform = transform;
    }
    ui::Screen::mainScreen()->setDefaultTransform(transform ? transform->affineTransform() : ui::AffineTransform{});
}

std::shared_ptr<VSSceneRotationTransform> VSSceneManager::defaultTransform() const
{
    std::lock_guard lock(m_mutex);
    return m_transform;
}

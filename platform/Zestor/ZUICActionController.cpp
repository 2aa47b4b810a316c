/*
 * Keeps one process-wide table, under a mutex, of the windows whose gesture is off; a window not
 * in it has the gesture on.
 */
#include <Zestor/ZUICActionController.h>

#include <UI/Window.h>
#include <map>
#include <mutex>

namespace {

struct Settings {
    // Guards the map below, whose keys compare by owner, so an entry keeps its place after its
    // window has gone.
    std::mutex mutex;
    // The windows with the gesture switched off.
    std::map<std::weak_ptr<ui::Window>, bool, std::owner_less<std::weak_ptr<ui::Window>>> disabled;
};

Settings& settings()
{
    static Settings shared;
    return shared;
}

}

void ZUICActionController::_setActionControllerTarnGestureEnabled(bool enabled,
                                                                  const std::shared_ptr<ui::Window>& window)
{
    if (!window)
        return;
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    // Each change first drops entries of windows that have gone, which keeps the table from
    // growing.
    std::erase_if(s.disabled, [](const auto& entry) { return entry.first.expired(); });
    if (enabled)
        s.disabled.erase(window);
    else
        s.disabled[window] = true;
}

bool ZUICActionController::isActionControllerTarnGestureEnabled(const std::shared_ptr<ui::Window>& window)
{
    if (!window)
        return true;
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    // Being in the table is what counts; the stored bool is not read.
    return s.disabled.find(window) == s.disabled.end();
}

// platform/Zestor/ZUICActionController.h
#pragma once
#include <memory>

namespace ui {
class Window;
}

// The system's action controller: the force-press gesture that opens a window's actions. A screen that reads
// the force itself switches the gesture off in its window while it runs and on again afterwards. Each window
// has its own setting, on until switched off; a window that has gone keeps none.
class ZUICActionController {
public:
    static void _setActionControllerTarnGestureEnabled(bool enabled, const std::shared_ptr<ui::Window>& window);
    static bool isActionControllerTarnGestureEnabled(const std::shared_ptr<ui::Window>& window);
};
